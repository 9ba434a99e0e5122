#pragma once

#include "app/dispatch.hpp"
#include "core/events.hpp"
#include "core/state.hpp"
#include "scripted_popups.hpp"

#include <sstream>
#include <utility>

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

// What a handler works with, for a test: the state, scripted popups, recording views and a
// console to read back.
struct HandlerHarness {
    core::EditorState state;
    ScriptedPopups popups;
    RecordingViews views;
    std::ostringstream console;
    core::Context context{state, popups, views, console};

    bool dispatch(const core::Event& event) { return dispatchAsTheWindow(context, views, event); }
};
