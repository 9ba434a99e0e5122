/*
 * Finds the root folder to show and puts the editor state at its starting values. chooseRootFolder
 * searches and validates, resetState clears, and listCard reads the folder into a tree.
 */
#include "app/startup.hpp"

#include "core/files.hpp"

#include <filesystem>

namespace app {

// The error code keeps exists from throwing; a path that cannot be examined counts as missing.
bool pathExists(const std::string& path) {
    std::error_code code;
    return !path.empty() && std::filesystem::exists(core::pathFromText(path), code);
}

// The lowest letter wins: with D:/syx and E:/syx present, D:/syx is returned and no popup opens.
std::optional<std::string> find_syx_folder(core::Popups& popups, const ExistsTest& exists) {
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string candidate = std::string(1, letter) + ":/syx";
        if (exists(candidate)) {
            return candidate;
        }
    }
    return popups.chooseFolder("/syx folder not found. Choose a folder to display", "",
                               core::PopupLook::Startup);
}

std::optional<core::TreeKey> chooseRootFolder(core::Popups& popups, const ExistsTest& exists) {
    const auto root = find_syx_folder(popups, exists);
    std::error_code code;
    // A file standing where the folder should be passes the existence test but cannot be shown.
    if (!root || !exists(*root) ||
        !std::filesystem::is_directory(core::pathFromText(*root), code)) {
        popups.message("Can't find folder with MIDI data", core::PopupLook::Startup);
        return std::nullopt;
    }
    return core::TreeKey(*root);
}

void resetState(core::EditorState& state, const core::TreeKey& root) {
    state.STARTING_PATH = root;
    state.treedata = core::TreeData();
    state.listbox_data.clear();
    state.selected_type = {std::string(core::DIR)};
    state.selected_path = root;
}

// Builds its own tree and touches no editor state, so it can run on another thread.
core::TreeData listCard(const core::TreeKey& root) {
    core::TreeData tree;
    // Folders that cannot be listed at start-up are shown empty.
    core::addFilesInFolder(tree, core::TreeKey(), root);
    return tree;
}

void initialiseState(core::EditorState& state, const core::TreeKey& root) {
    // The reset empties treedata, so it must come before the listing.
    resetState(state, root);
    state.treedata = listCard(root);
}

} // namespace app
