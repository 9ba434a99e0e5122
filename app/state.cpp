/*
 * Tells from the state's selected types and path what kind of single tree entry is selected.
 */
#include "app/state.hpp"

#include "tree/paths.hpp"

namespace app {
namespace {

// False for no types or several, so the tests below fail then too.
bool selectionIs(const EditorState& state, std::string_view type) {
    return state.selected_type.size() == 1 && state.selected_type.front() == type;
}

} // namespace

bool isDirSelected(const EditorState& state) {
    return selectionIs(state, tree::DIR);
}

bool isFileSelected(const EditorState& state) {
    return selectionIs(state, tree::FILE);
}

bool isMidiFileSelected(const EditorState& state) {
    // The path counts only once a single file is selected.
    return isFileSelected(state) &&
           tree::extensionOf(tree::baseName(state.selected_path)) == ".srq";
}

} // namespace app
