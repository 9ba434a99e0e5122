#pragma once

#include "core/state.hpp"

namespace app {

// The tree event: the selection update, then, when a file is selected, the row list replaced by
// the file's rows (or emptied for any other file) and the list box refilled.
void onTreeEvent(core::Context& context, const core::Event& event);

} // namespace app
