/*
 * Updates the selection first, because loading the list depends on what is selected.
 */
#include "app/list_loading.hpp"

#include "tree/tree_event.hpp"

namespace app {

void onTreeEvent(core::Context& context, const core::Event& event) {
    tree::updateSelection(context.state, event.tree_selection);
    core::loadListForSelection(context);
}

} // namespace app
