#pragma once

#include "app/state.hpp"

namespace app {

// The tree event: the selection update, then, when a file is selected, the row list replaced by
// the file's rows (or emptied for any other file) and the list box refilled.
void onTreeEvent(Context& context, const Event& event);

// The second half of the tree event on its own.
void loadListForSelection(Context& context);

} // namespace app
