#pragma once

#include "core/state.hpp"
#include "scripted_popups.hpp"

#include <sstream>

// What a handler works with, for a test: the state, scripted popups, recording views and a
// console to read back.
struct HandlerHarness {
    core::EditorState state;
    ScriptedPopups popups;
    RecordingViews views;
    std::ostringstream console;
    core::Context context{state, popups, views, console};
};
