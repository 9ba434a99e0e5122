#pragma once

#include "app/popups_around.hpp"

#include <ostream>

namespace app {

// Writes out the console's pending lines, so that whoever answers a popup can read on the
// console what led to it. Without this a console that is a file or a pipe holds the lines until
// the handler has ended.
struct ConsoleFlush {
    explicit ConsoleFlush(std::ostream& console) { console.flush(); }
};

// Every popup, after the console's pending lines.
using ConsoleFlushingPopups = PopupsAround<ConsoleFlush, std::ostream&>;

} // namespace app
