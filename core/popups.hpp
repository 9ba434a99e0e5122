#pragma once

#include "core/card_request.hpp"
#include "core/ports_request.hpp"
#include "core/transform_request.hpp"
#include "midi/rows.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace core {

// Command handlers draw popups without a title bar on these backgrounds; the two start-up
// popups keep the toolkit's own look.
inline constexpr std::string_view POPUP_BACKGROUND = "#555570";
inline constexpr std::string_view ERROR_POPUP_BACKGROUND = "#800000";

enum class PopupLook { Handler, Startup };

// What the row editor opens with; an absent value leaves its widget empty.
struct RowEditorPrefill {
    std::optional<int> data1;
    std::optional<int> data2;
    std::optional<int> channel; // 1..16, as the user counts channels
};

// The feature dialogs, one request for each; each request names its answer, declared beside
// it. A new dialog is one more alternative here, run by app::runFeatureDialog.
using Request =
    std::variant<PortsRequest, TransformRequest, FindInCardRequest, TransformFilesRequest>;

template <class> struct AnswersTo;
template <class... Requests> struct AnswersTo<std::variant<Requests...>> {
    using type = std::variant<typename Requests::Answer...>;
};
using Answer = AnswersTo<Request>::type;

// Every popup a handler shows, and the row editor, go through this one interface, so that a
// test can script the answers. Only the real implementation ever runs a dialog.
class Popups {
public:
    virtual ~Popups() = default;

    // A message with an OK button; errors from handlers, on ERROR_POPUP_BACKGROUND.
    virtual void message(std::string_view text, PopupLook look = PopupLook::Handler) = 0;
    // A text prompt, its entry holding `proposed` ready to be replaced: the entered text, or
    // nothing when cancelled.
    virtual std::optional<std::string> prompt(std::string_view text,
                                              std::string_view proposed = {}) = 0;
    // A folder chooser: a path, or nothing when cancelled. An empty start means no initial folder.
    virtual std::optional<std::string> chooseFolder(std::string_view text, std::string_view start,
                                                    PopupLook look = PopupLook::Handler) = 0;
    // A yes/no question: "Yes" for yes, anything else otherwise.
    virtual std::string yesNo(std::string_view text) = 0;
    // The modal row editor: the row the user saved, or nothing when closed.
    virtual std::optional<midi::CommandRow> editRow(std::string_view title, int cmd,
                                                    const RowEditorPrefill& prefill) = 0;
    // A chooser of a file to read, among those the filter lets through (as "MIDI files (*.mid)"):
    // its path, or nothing when cancelled.
    virtual std::optional<std::string> chooseFileToOpen(std::string_view text,
                                                        std::string_view filter) = 0;
    // A chooser of a path to write, starting at proposed; the chooser itself asks before a file
    // there is replaced. The path, or nothing when cancelled.
    virtual std::optional<std::string>
    chooseFileToSave(std::string_view text, std::string_view proposed, std::string_view filter) = 0;
    // A feature dialog: the answer its request names, or nothing when cancelled.
    virtual std::optional<Answer> ask(const Request& request) = 0;
    // Waits for work running on another thread, the window painted but taking no input. The
    // work reports how far it is (0 to 1), or nothing once it is over; asked a few dozen times
    // a second. Work still running after a second shows text with a progress bar and Cancel.
    // False when the person cancelled.
    virtual bool waitFor(std::string_view text,
                         const std::function<std::optional<double>()>& progress) = 0;
    // Work that goes on until the person ends it, such as listening to an input: text, and under
    // it the line `status` gives, asked a few dozen times a second, with Done and Cancel. True
    // for Done; false for Cancel, or once `status` gives nothing (the work ended on its own).
    virtual bool waitUntilDone(std::string_view text,
                               const std::function<std::optional<std::string>()>& status) = 0;
};

// Asks popups through its one entry for a feature dialog and gives the answer as that request's
// own type.
template <class FeatureRequest>
std::optional<typename FeatureRequest::Answer> ask(Popups& popups, FeatureRequest request) {
    auto answer = popups.ask(Request(std::move(request)));
    if (!answer) {
        return std::nullopt;
    }
    return std::get<typename FeatureRequest::Answer>(std::move(*answer));
}

} // namespace core
