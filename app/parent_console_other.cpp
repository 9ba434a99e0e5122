#include "app/parent_console.hpp"

namespace app {

// Linux and macOS programs always have the standard output they were given.
void writeLogToParentConsole() {}

} // namespace app
