/*
 * Wraps a core::Popups so that something happens around each popup: every override makes a Guard,
 * forwards the call and returns the answer. The Guard's constructor does the work before the
 * popup, its destructor the work after. Since the wrapper is itself a core::Popups, wrappers can
 * be stacked; the outermost guard then begins first and ends last.
 */
#pragma once

#include "core/popups.hpp"

#include <tuple>

namespace app {

// Forwards every popup to another one, with a Guard made from the stored arguments just before
// the popup opens and ended once it has closed, whichever way it closes.
template <class Guard, class... GuardArgs> class PopupsAround : public core::Popups {
public:
    // Keeps a reference to the wrapped popups, which must outlive this object.
    explicit PopupsAround(core::Popups& popups, GuardArgs... guard_args)
        : popups_(popups), guard_args_(guard_args...) {}

    void message(std::string_view text, core::PopupLook look) override {
        // The guard needs a name: an unnamed temporary would end with this statement, before the
        // popup opens. As a local it ends after the forwarded call, even when that call throws.
        [[maybe_unused]] const Guard guard = makeGuard();
        popups_.message(text, look);
    }
    std::optional<std::string> prompt(std::string_view text, std::string_view proposed) override {
        [[maybe_unused]] const Guard guard = makeGuard();
        return popups_.prompt(text, proposed);
    }
    std::optional<std::string> chooseFolder(std::string_view text, std::string_view start,
                                            core::PopupLook look) override {
        [[maybe_unused]] const Guard guard = makeGuard();
        return popups_.chooseFolder(text, start, look);
    }
    std::string yesNo(std::string_view text) override {
        [[maybe_unused]] const Guard guard = makeGuard();
        return popups_.yesNo(text);
    }
    std::optional<midi::CommandRow> editRow(std::string_view title, int cmd,
                                            const core::RowEditorPrefill& prefill) override {
        [[maybe_unused]] const Guard guard = makeGuard();
        return popups_.editRow(title, cmd, prefill);
    }
    std::optional<std::string> chooseFileToOpen(std::string_view text,
                                                std::string_view filter) override {
        [[maybe_unused]] const Guard guard = makeGuard();
        return popups_.chooseFileToOpen(text, filter);
    }
    std::optional<std::string> chooseFileToSave(std::string_view text, std::string_view proposed,
                                                std::string_view filter) override {
        [[maybe_unused]] const Guard guard = makeGuard();
        return popups_.chooseFileToSave(text, proposed, filter);
    }
    std::optional<core::Answer> ask(const core::Request& request) override {
        [[maybe_unused]] const Guard guard = makeGuard();
        return popups_.ask(request);
    }
    bool waitFor(std::string_view text,
                 const std::function<std::optional<double>()>& progress) override {
        [[maybe_unused]] const Guard guard = makeGuard();
        return popups_.waitFor(text, progress);
    }
    bool waitUntilDone(std::string_view text,
                       const std::function<std::optional<std::string>()>& status) override {
        [[maybe_unused]] const Guard guard = makeGuard();
        return popups_.waitUntilDone(text, status);
    }

private:
    // Passes the stored arguments as lvalues, so they remain for the next popup. The Guard is
    // built directly in the caller's variable, which lets a type that cannot be copied, such as
    // FocusReturn, serve as one.
    Guard makeGuard() { return std::make_from_tuple<Guard>(guard_args_); }

    core::Popups& popups_;
    // Holds each argument as its type is spelled: std::ostream& stays a reference, so the stream
    // must outlive this object.
    std::tuple<GuardArgs...> guard_args_;
};

} // namespace app
