/*
 * Stores the tree as one flat vector whose nodes refer to each other by index, with a map from key
 * to index beside it. Nodes are only appended, so an index stays valid while the tree grows, but a
 * pointer from find may not survive the next insert.
 */
#include "core/tree_data.hpp"

#include <algorithm>

namespace core {

TreeData::TreeData() {
    nodes_.emplace_back();
    index_.emplace(std::string(), 0);
}

std::size_t TreeData::insert(const TreeKey& parent_key, TreeKey key, std::string text,
                             std::string_view type) {
    return insertUnder(indexOf(parent_key).value_or(0), std::move(key), std::move(text), type);
}

std::size_t TreeData::insertUnder(std::size_t parent, TreeKey key, std::string text,
                                  std::string_view type) {
    // Taken before the append, as is the row: in a new tree the first node under the root gets
    // index 1 and row 0, the second index 2 and row 1.
    const std::size_t index = nodes_.size();
    Node node;
    node.parent_key = nodes_[parent].key;
    node.key = std::move(key);
    node.text = std::move(text);
    node.type.emplace_back(type);
    node.parent = parent;
    node.row = nodes_[parent].children.size();
    // A key already present keeps its first index here, though the second node still joins the
    // tree.
    index_.emplace(node.key.text(), index);
    nodes_[parent].children.push_back(index);
    nodes_.push_back(std::move(node));
    return index;
}

std::optional<std::size_t> TreeData::indexOf(const TreeKey& key) const {
    const auto found = index_.find(key.text());
    if (found == index_.end()) {
        return std::nullopt;
    }
    return found->second;
}

const Node* TreeData::find(const TreeKey& key) const {
    const auto index = indexOf(key);
    return index ? &nodes_[*index] : nullptr;
}

std::vector<std::string_view> folderLines(const TreeData& tree) {
    std::vector<std::string_view> lines;
    for (const Node& node : tree.nodes()) {
        if (!node.type.empty()) {
            lines.push_back(node.type.front());
        }
    }
    return lines;
}

} // namespace core
