#pragma once

#include "core/popups.hpp"
#include "core/state.hpp"

#include <functional>
#include <optional>
#include <string>

namespace app {

using ExistsTest = std::function<bool(const std::string& path)>;

// Any entry of that name counts, folder or not.
bool pathExists(const std::string& path);

// "A:/syx" to "Z:/syx" in letter order, the first that exists; else the user's choice.
std::optional<std::string> find_syx_folder(core::Popups& popups,
                                           const ExistsTest& exists = pathExists);

// The root folder for the run, or nothing after the error popup when there is none.
std::optional<core::TreeKey> chooseRootFolder(core::Popups& popups,
                                              const ExistsTest& exists = pathExists);

// The state's initial values, the tree still empty.
void resetState(core::EditorState& state, const core::TreeKey& root);

// The tree's first fill from the root folder; folders that cannot be listed are shown empty.
core::TreeData listCard(const core::TreeKey& root);

// The state's initial values and the first fill of the tree from the root folder.
void initialiseState(core::EditorState& state, const core::TreeKey& root);

} // namespace app
