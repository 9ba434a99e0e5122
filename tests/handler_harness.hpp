#pragma once

#include "app/dispatch.hpp"
#include "core/clipboard.hpp"
#include "core/events.hpp"
#include "core/state.hpp"
#include "scripted_popups.hpp"

#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// Runs one event as the window's loop does: the dispatch, then, once it is over, the tree's
// event for each node a handler asked the tree to select. The window selects only a node the
// tree shows, and a node already selected raises nothing.
inline bool dispatchAsTheWindow(core::Context& context, RecordingViews& views,
                                const core::Event& event) {
    const bool goes_on = app::dispatch(context, event);
    for (auto keys = std::exchange(views.tree_selections_to_raise, {}); !keys.empty();
         keys = std::exchange(views.tree_selections_to_raise, {})) {
        for (const core::TreeKey& key : keys) {
            const core::EditorState& state = context.state;
            if (state.treedata.find(key) == nullptr || state.selected_path == key) {
                continue;
            }
            app::dispatch(context, {std::string(core::events::TREE), {key}, {}});
        }
    }
    return goes_on;
}

// The system clipboard as the window's is (ui::QtClipboard): what was put is what is got, and
// another program's copy is its text alone, in place of all the clipboard held.
class MemoryClipboard : public core::Clipboard {
public:
    void put(std::vector<std::uint8_t> rows, std::string text) override {
        rows_ = std::move(rows);
        text_ = std::move(text);
    }
    std::optional<std::vector<std::uint8_t>> rows() const override { return rows_; }
    std::optional<std::string> text() const override { return text_; }
    // Another program copies text.
    void putText(std::string text) {
        rows_.reset();
        text_ = std::move(text);
    }
    // Another program copies something that is not text (an image, say).
    void clear() {
        rows_.reset();
        text_.reset();
    }

private:
    std::optional<std::vector<std::uint8_t>> rows_;
    std::optional<std::string> text_;
};

// What a handler works with, for a test: the state, scripted popups, recording views, a
// clipboard and a console to read back.
struct HandlerHarness {
    core::EditorState state;
    ScriptedPopups popups;
    RecordingViews views;
    MemoryClipboard clipboard;
    std::ostringstream console;
    core::Context context{state, popups, views, console, nullptr, &clipboard};

    bool dispatch(const core::Event& event) { return dispatchAsTheWindow(context, views, event); }
};
