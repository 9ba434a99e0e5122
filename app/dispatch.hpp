#pragma once

#include "app/state.hpp"

#include <span>
#include <string_view>

namespace app {

// Event keys that end the loop.
inline constexpr std::string_view QUIT = "Quit";
inline constexpr std::string_view WINDOW_CLOSED = "__WINDOW_CLOSED__";

using Handler = void (*)(Context&, const Event&);

struct DispatchEntry {
    std::string_view key;
    Handler handler;
};

// The handlers by key, in the order the loop tests them.
std::span<const DispatchEntry> dispatchTable();

// Runs the one handler whose key the event carries; events without one change nothing. An
// exception that escapes a handler becomes an error popup. Returns false when the event ends
// the loop (the window closed, or Quit).
bool dispatch(Context& context, const Event& event,
              std::span<const DispatchEntry> table = dispatchTable());

} // namespace app
