#include "app/list_loading.hpp"

#include "core/files.hpp"
#include "tree/tree_event.hpp"

namespace app {

void loadListForSelection(core::Context& context) {
    auto& state = context.state;
    if (!core::isFileSelected(state)) {
        return;
    }
    std::optional<core::FileError> error;
    if (core::isMidiFileSelected(state)) {
        auto result = core::parseMidiFile(state.selected_path);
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
    state.rows_file_path = state.selected_path;
    context.views.refreshList();
    if (error) {
        context.popups.message(error->text());
    }
}

void onTreeEvent(core::Context& context, const core::Event& event) {
    tree::updateSelection(context.state, event.tree_selection);
    loadListForSelection(context);
}

} // namespace app
