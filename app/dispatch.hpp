#pragma once

#include "core/state.hpp"

#include <span>
#include <string_view>

namespace app {

using Handler = void (*)(core::Context&, const core::Event&);

// What a command does to a capture under way, which puts rows in where it started: a command
// that changes the list or loads another stops it first (the rows it captured stay); one that
// only reads the rows, or decides for itself, leaves it running.
enum class OnCapture { Stops, LeavesRunning };

// What the loop does with one event: a command's, named by the event that ui's command table
// gives its button, keys and menu item, or one that is no command (a click in the tree, a drop,
// a capture's arrivals, the window's closing).
struct DispatchEntry {
    std::string_view key;
    Handler handler = nullptr; // none for an event that ends the loop
    OnCapture on_capture = OnCapture::Stops;
    bool ends_loop = false;
    // Whether the handler could change anything now; none where it always could.
    bool (*available)(const core::EditorState&) = nullptr;
    // Whether the command is under way now, so that its menu item offers to stop it; none for a
    // command that the same item never stops.
    bool (*under_way)(const core::EditorState&) = nullptr;
};

// The events by key, in the order the loop tests them.
std::span<const DispatchEntry> dispatchTable();

// Runs the one handler whose key the event carries, stopping a capture first where its entry
// says so; events without an entry change nothing and leave a capture running. An exception that
// escapes a handler becomes an error popup. Afterwards the views show whether the row list holds
// unsaved changes. Returns false when the event's entry ends the loop (the window closed, or
// Quit).
bool dispatch(core::Context& context, const core::Event& event,
              std::span<const DispatchEntry> table = dispatchTable());

// Whether the event's handler could change anything now, as its entry says. Only Undo and Redo
// say no, when there is nothing to take back or make again; every other command at least says
// why it refuses.
bool commandAvailable(const core::EditorState& state, std::string_view key);

// Whether the command is under way now, as its entry says.
bool commandUnderWay(const core::EditorState& state, std::string_view key);

} // namespace app
