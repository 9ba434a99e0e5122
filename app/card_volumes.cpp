/*
 * Picks the `syx` folders worth offering out of a list of mount roots. Each root passes a purely
 * textual test for being removable, gets `syx` appended, and is kept if the caller's is_folder
 * accepts the result. The disk is consulted through that callback alone.
 */
#include "app/card_volumes.hpp"

#include <algorithm>
#include <array>
#include <string_view>

namespace app {
namespace {

// The trailing slash demands a mount below the parent: "/media/card" matches, "/media" and
// "/mediacenter" do not.
constexpr std::array<std::string_view, 4> REMOVABLE_PARENTS = {"/media/", "/run/media/", "/mnt/",
                                                               "/Volumes/"};

bool isDriveRoot(std::string_view root) {
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    return root.size() == 3 && letter(root[0]) && root[1] == ':' && root[2] == '/';
}

bool isRemovable(std::string_view root) {
    // A drive root does not tell a card from a fixed disk; start-up tries every letter too.
    if (isDriveRoot(root)) {
        return true;
    }
    return std::any_of(REMOVABLE_PARENTS.begin(), REMOVABLE_PARENTS.end(),
                       [&](std::string_view parent) { return root.starts_with(parent); });
}

// Adds a slash where the root lacks one: "D:/" gives "D:/syx", "/media/card" gives
// "/media/card/syx".
std::string syxFolderOf(std::string_view root) {
    std::string folder(root);
    if (!folder.ends_with('/')) {
        folder += '/';
    }
    return folder + "syx";
}

} // namespace

std::vector<std::string>
syxFoldersOnVolumes(const std::vector<std::string>& volume_roots,
                    const std::function<bool(const std::string&)>& is_folder) {
    std::vector<std::string> folders;
    for (const auto& root : volume_roots) {
        if (!isRemovable(root)) {
            continue;
        }
        std::string syx = syxFolderOf(root);
        // A volume listed twice yields its folder once, at its first position.
        if (is_folder(syx) && std::find(folders.begin(), folders.end(), syx) == folders.end()) {
            folders.push_back(std::move(syx));
        }
    }
    return folders;
}

} // namespace app
