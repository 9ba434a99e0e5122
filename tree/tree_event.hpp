#pragma once

#include "core/state.hpp"

#include <string>
#include <vector>

namespace tree {

using core::reloadTree;

// Writes "dir" or "file" for every node of the tree, in fill order.
void getFolders(core::Context& context);

// The selection update of the tree event: the first selected node, or the root folder as a
// folder when nothing is selected.
void updateSelection(core::EditorState& state, const std::vector<core::TreeKey>& selected_keys);

} // namespace tree
