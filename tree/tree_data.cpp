/*
 * Keeps a tree as one list of nodes that refer to each other by position, with a map from key to
 * position. Node 0 is the root and exists from the start.
 */
#include "tree/tree_data.hpp"

#include <algorithm>

namespace tree {

TreeData::TreeData() {
    nodes_.emplace_back();
    index_.emplace(std::string(), 0);
}

std::size_t TreeData::insert(std::string_view parent_key, std::string key, std::string text,
                             std::string_view type) {
    const auto parent_at = index_.find(std::string(parent_key));
    // An unknown parent key puts the node under the root.
    const std::size_t parent = parent_at == index_.end() ? 0 : parent_at->second;
    const std::size_t index = nodes_.size();
    Node node;
    node.parent_key = std::string(parent_key);
    node.key = std::move(key);
    node.text = std::move(text);
    node.type.emplace_back(type);
    node.parent = parent;
    // Taken before the node joins its parent's children: the third child gets row 2.
    node.row = nodes_[parent].children.size();
    index_.emplace(node.key, index);
    nodes_[parent].children.push_back(index);
    nodes_.push_back(std::move(node));
    return index;
}

const Node* TreeData::find(std::string_view key) const {
    const auto found = index_.find(std::string(key));
    return found == index_.end() ? nullptr : &nodes_[found->second];
}

// The views point into the nodes' own text, so the tree must outlive them unchanged.
std::vector<std::string_view> folderLines(const TreeData& tree) {
    std::vector<std::string_view> lines;
    for (const Node& node : tree.nodes()) {
        if (!node.type.empty()) {
            lines.push_back(node.type.front());
        }
    }
    return lines;
}

} // namespace tree
