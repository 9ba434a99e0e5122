#pragma once

namespace app {

// The whole run: the root folder, the state, the main window and its event loop. Returns the
// process's exit status: 1 when there is no root folder, 0 when the loop ends.
int runEditor(int argc, char** argv);

} // namespace app
