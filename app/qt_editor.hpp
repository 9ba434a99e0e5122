#pragma once

#include "core/state.hpp"
#include "ui/main_window.hpp"

#include <memory>
#include <string>

namespace app {

// The state's initial values and the main window over them, its tree filled from the root
// folder. The card is listed on another thread while the window is built: on a card of a
// thousand files each takes about as long as the other.
std::unique_ptr<ui::MainWindow> openMainWindow(core::EditorState& state, const core::TreeKey& root);

// The whole run: the root folder, the state, the main window and its event loop. Returns the
// process's exit status: 1 when there is no root folder, 0 when the loop ends.
int runEditor(int argc, char** argv);

} // namespace app
