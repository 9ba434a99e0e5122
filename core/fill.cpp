/*
 * Fills the tree from a folder on disk, depth first. Each folder becomes a node before its own
 * entries are listed, and real_path grows and shrinks with the recursion so that folder links
 * cannot loop. A folder that cannot be listed adds an error and the rest of the fill goes on.
 */
#include "core/paths.hpp"
#include "core/tree_data.hpp"

#include <algorithm>
#include <filesystem>

namespace core {
namespace fs = std::filesystem;

namespace {

struct Fill {
    TreeData& tree;
    std::vector<FileError> errors;
    // The real folders on the path from the root down to the folder being listed: a folder
    // link to any of them would lead the fill round in a circle.
    std::vector<fs::path> real_path;

    void folder(std::size_t parent, const TreeKey& dirname);
    bool leadsBackIntoPath(const fs::path& link) const;
};

bool Fill::leadsBackIntoPath(const fs::path& link) const {
    std::error_code code;
    const fs::path target = fs::canonical(link, code);
    // A link that cannot be resolved counts as leading back, so it is not followed. With /card and
    // /card/a on the path, a link in a to /card is found here; one to a sibling folder is not, and
    // gets listed.
    return code || std::find(real_path.begin(), real_path.end(), target) != real_path.end();
}

// The entry's name as the listing gives it, without splitting its whole path.
std::string entryName(const fs::directory_entry& entry) {
#ifdef _WIN32
    return textFromPath(entry.path().filename());
#else
    const std::string& path = entry.path().native();
    return path.substr(path.rfind('/') + 1);
#endif
}

void Fill::folder(std::size_t parent, const TreeKey& dirname) {
    std::error_code code;
    fs::directory_iterator entries(pathFromText(dirname), code);
    if (code) {
        errors.push_back(fileError(dirname, code));
        return;
    }
    for (const fs::directory_iterator end; entries != end; entries.increment(code)) {
        const fs::directory_entry& entry = *entries;
        std::string name = entryName(entry);
        TreeKey key = childKey(dirname, name);
        std::error_code type_error;
        if (entry.is_directory(type_error)) {
            const bool link = entry.is_symlink(type_error);
            // Only a link needs resolving. A plain folder's real path is its parent's, which is on
            // top of real_path during this call, plus its name.
            fs::path real = link ? fs::canonical(entry.path(), type_error)
                                 : real_path.back() / pathFromText(name);
            // Inserted before the link check, so a link that is not followed still shows, without
            // children.
            const std::size_t node = tree.insertUnder(parent, key, std::move(name), DIR);
            if (link && leadsBackIntoPath(entry.path())) {
                continue;
            }
            real_path.push_back(std::move(real));
            folder(node, key);
            real_path.pop_back();
        } else if (!name.starts_with('.')) {
            // Dot files are left out, hidden temporaries among them; dot folders took the branch
            // above and are listed.
            tree.insertUnder(parent, std::move(key), std::move(name), FILE);
        }
    }
    // A failed increment ends the loop; the entries already inserted stay in the tree.
    if (code) {
        errors.push_back(fileError(dirname, code));
    }
}

} // namespace

std::vector<FileError> addFilesInFolder(TreeData& tree, const TreeKey& parent,
                                        const TreeKey& dirname) {
    Fill fill{tree, {}, {}};
    std::error_code code;
    fs::path real = fs::canonical(pathFromText(dirname), code);
    fill.real_path.push_back(code ? pathFromText(dirname) : std::move(real));
    fill.folder(tree.indexOf(parent).value_or(0), dirname);
    return std::move(fill.errors);
}

} // namespace core
