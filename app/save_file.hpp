#pragma once

#include "core/state.hpp"

namespace app {

// The "Save File" button: the row list into the selected command file as complete messages.
void saveFile(core::Context& context, const core::Event& event);

} // namespace app
