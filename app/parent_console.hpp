#pragma once

namespace app {

// The log goes to standard output. A Windows GUI program has none when started from a console:
// it writes to that console instead. Elsewhere, and when its output was sent to a file or a pipe,
// this does nothing.
void writeLogToParentConsole();

} // namespace app
