/*
 * Prints the types of the tree's nodes and carries a tree selection over into the editor state.
 */
#include "tree/tree_event.hpp"

namespace tree {

void getFolders(core::Context& context) {
    for (const std::string_view line : core::folderLines(context.state.treedata)) {
        context.console << line << '\n';
    }
}

void updateSelection(core::EditorState& state, const std::vector<core::TreeKey>& selected_keys) {
    const core::Node* node =
        selected_keys.empty() ? nullptr : state.treedata.find(selected_keys.front());
    // A key the tree does not know, or a node without a type, also falls back to the starting
    // path.
    if (node == nullptr || node->type.empty()) {
        state.selected_type = {std::string(core::DIR)};
        state.selected_path = state.STARTING_PATH;
        return;
    }
    state.selected_type = node->type;
    state.selected_path = node->key;
}

} // namespace tree
