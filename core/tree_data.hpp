#pragma once

#include "core/files.hpp"
#include "core/paths.hpp"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace core {

inline constexpr std::string_view DIR = "dir";
inline constexpr std::string_view FILE = "file";

// One entry under the root folder. The key is the entry's full path, the parent key that of
// the folder it stands in (empty at the top level); the type value holds "dir" or "file"
// (empty only for the root node). The icon follows from the type value.
struct Node {
    TreeKey parent_key;
    TreeKey key;
    std::string text;
    std::vector<std::string> type;
    std::size_t parent = 0;            // index of the parent node
    std::size_t row = 0;               // position among the parent's children
    std::vector<std::size_t> children; // indexes, in insertion order

    bool isDir() const { return type.size() == 1 && type.front() == DIR; }
};

// Nodes in insertion order; node 0 is the invisible root with the empty key.
class TreeData {
public:
    TreeData();

    // Inserts under the node keyed parent_key (the root when there is none such).
    std::size_t insert(const TreeKey& parent_key, TreeKey key, std::string text,
                       std::string_view type);
    // Inserts under the node at index parent; returns the new node's index.
    std::size_t insertUnder(std::size_t parent, TreeKey key, std::string text,
                            std::string_view type);
    // The index of the node keyed key, if there is one.
    std::optional<std::size_t> indexOf(const TreeKey& key) const;

    const std::vector<Node>& nodes() const { return nodes_; }
    const Node& node(std::size_t index) const { return nodes_[index]; }
    const Node* find(const TreeKey& key) const;
    std::size_t size() const { return nodes_.size(); }

private:
    std::vector<Node> nodes_;
    // Looked up by string_view without making a string of it.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const noexcept {
            return std::hash<std::string_view>{}(key);
        }
    };
    std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> index_;
};

// Fills tree with the entries of the folder dirname, depth first, in the order the file system
// lists them: folders whatever their names, files unless their names begin with ".". A folder
// that cannot be listed stays empty and its error is returned; a folder link that leads back
// into a folder on the current path is shown but not descended into.
std::vector<FileError> addFilesInFolder(TreeData& tree, const TreeKey& parent,
                                        const TreeKey& dirname);

// The console listing: "dir" or "file" for every node but the root, in insertion order.
std::vector<std::string_view> folderLines(const TreeData& tree);

} // namespace core
