/*
 * Rebuilds the tree and the row list held in the editor state and answers what is selected,
 * captured or unsaved. For a selected file, loadListForSelection calls loadRows, which replaces
 * the rows, clears the history and records the file before it refreshes the list.
 * unsavedChangesText reads that history and path, and selectNewFile asks it whether selecting
 * another file would cost the user rows.
 */
#include "core/state.hpp"

#include "core/files.hpp"
#include "core/paths.hpp"

#include <algorithm>
#include <utility>

namespace core {
namespace {

// Exactly one type must be selected: an empty or a multiple selection is neither a folder nor a
// file.
bool selectionIs(const EditorState& state, std::string_view type) {
    return state.selected_type.size() == 1 && state.selected_type.front() == type;
}

} // namespace

std::vector<FileError> reloadTree(Context& context) {
    auto& state = context.state;
    state.treedata = core::TreeData();
    auto errors = core::addFilesInFolder(state.treedata, core::TreeKey(), state.STARTING_PATH);
    context.views.refreshTree();
    return errors;
}

std::vector<std::size_t> selectedRows(const EditorState& state, const Event& event) {
    std::vector<std::size_t> rows = event.list_selection;
    // The window's come in order: a check is all a million of them cost.
    if (!std::is_sorted(rows.begin(), rows.end())) {
        std::sort(rows.begin(), rows.end());
    }
    // unique drops only neighbouring repeats and lower_bound needs ascending order, so both rely
    // on the sort above. With 5 rows in the list, a selection of 4, 1, 1, 7 becomes 1, 1, 4, 7,
    // then 1, 4, 7, and ends as 1, 4.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.erase(std::lower_bound(rows.begin(), rows.end(), state.listbox_data.size()), rows.end());
    return rows;
}

bool isDirSelected(const EditorState& state) {
    return selectionIs(state, core::DIR);
}

bool isFileSelected(const EditorState& state) {
    return selectionIs(state, core::FILE);
}

bool isMidiFileSelected(const EditorState& state) {
    return isFileSelected(state) &&
           core::extensionOf(core::baseName(state.selected_path)) == COMMAND_EXTENSION;
}

TreeKey folderOfSelection(const EditorState& state) {
    if (isDirSelected(state)) {
        return state.selected_path;
    }
    const Node* node = isFileSelected(state) ? state.treedata.find(state.selected_path) : nullptr;
    // A file at the top level has an empty parent key, which stands for the root folder and is no
    // usable path.
    return node != nullptr && !node->parent_key.empty() ? node->parent_key : state.STARTING_PATH;
}

void selectNewFile(Context& context, const TreeKey& key) {
    if (unsavedChangesText(context.state).empty()) {
        context.views.selectTreeNodeLater(key);
        return;
    }
    context.views.revealTreeNodeLater(key);
    context.console << "Not opened, to keep the unsaved changes of "
                    << baseName(context.state.rows_file_path) << ": " << key << '\n';
}

void loadRows(Context& context, const TreeKey& file) {
    auto& state = context.state;
    std::optional<FileError> error;
    if (extensionOf(baseName(file)) == COMMAND_EXTENSION) {
        auto result = parseMidiFile(file);
        if (!result.error) {
            context.console << "MIDI commands read: " << result.rows.size() << '\n';
        }
        // An unreadable file leaves no rows, so a later Save File cannot write the previous
        // file's rows into this one.
        state.listbox_data = std::move(result.rows);
        error = std::move(result.error);
    } else {
        context.console << "Cannot edit SYX files\n";
        state.listbox_data.clear();
    }
    state.history.clear();
    state.rows_file_path = file;
    // The request is taken out whether or not it fits this file, so one left from an earlier
    // choice cannot select a row in a later load.
    const auto shown = std::exchange(state.row_to_show, std::nullopt);
    std::optional<std::size_t> selected;
    if (shown && shown->file == file && shown->row < state.listbox_data.size()) {
        selected = shown->row;
    }
    context.views.refreshList(selected);
    // Reported last, when rows, history, path and list already agree, so the popup appears over
    // the emptied list.
    if (error) {
        context.popups.message(error->text());
    }
}

void loadListForSelection(Context& context) {
    if (isFileSelected(context.state)) {
        loadRows(context, context.state.selected_path);
    }
}

bool captureWaiting(const EditorState& state) {
    return state.midi.capture && state.midi.capture->queue->waiting();
}

std::string captureStatusText(const EditorState& state) {
    if (!state.midi.capture) {
        return {};
    }
    const Capture& capture = *state.midi.capture;
    return "Capturing from " + capture.port + ": " + std::to_string(capture.rows) + " rows";
}

std::string unsavedChangesText(const EditorState& state) {
    // A capture's rows become one undo step only when it stops; until then they are there all
    // the same.
    const bool capturing_rows = state.midi.capture && state.midi.capture->rows > 0;
    // A capture that has put in 3 rows counts as unsaved even with a clean history; one that has
    // put in none does not.
    if (!state.history.hasUnsavedChanges() && !capturing_rows) {
        return {};
    }
    return "Unsaved changes: " + state.rows_file_path;
}

} // namespace core
