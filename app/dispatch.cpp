#include "app/dispatch.hpp"

#include "app/list_loading.hpp"
#include "app/save_file.hpp"
#include "rows/row_commands.hpp"
#include "tree/file_commands.hpp"

#include <array>
#include <exception>

namespace app {

namespace {

constexpr std::array DISPATCH_TABLE = {
    DispatchEntry{"_TREE_", onTreeEvent},
    DispatchEntry{"_NewFolder_", tree::newFolder},
    DispatchEntry{"_NewFile_", tree::newFile},
    DispatchEntry{"_RenameFile_", tree::renameFile},
    DispatchEntry{"_MoveFile_", tree::moveFile},
    DispatchEntry{"_CopyFile_", tree::copyFile},
    DispatchEntry{"_DeleteFile_", tree::deleteFile},
    DispatchEntry{"_NewRow_", rows::newRow},
    DispatchEntry{"_MoveRow_", rows::moveRow},
    DispatchEntry{"_CopyRow_", rows::copyRow},
    DispatchEntry{"_DeleteRow_", rows::deleteRow},
    DispatchEntry{"_EditRow_", rows::editRow},
    DispatchEntry{"Save File", saveFile},
    // Keyboard only: no button raises these.
    DispatchEntry{"_MoveRowUp_", rows::moveRowUp},
    DispatchEntry{"_MoveRowDown_", rows::moveRowDown},
    DispatchEntry{"_Undo_", rows::undoRowChange},
    DispatchEntry{"_Redo_", rows::redoRowChange},
    DispatchEntry{"_Find_", rows::findRow},
    DispatchEntry{"_FindNext_", rows::findNextRow},
};

} // namespace

std::span<const DispatchEntry> dispatchTable() {
    return DISPATCH_TABLE;
}

bool dispatch(Context& context, const Event& event, std::span<const DispatchEntry> table) {
    if (event.key == WINDOW_CLOSED || event.key == QUIT) {
        return false;
    }
    for (const DispatchEntry& entry : table) {
        if (entry.key == event.key) {
            try {
                entry.handler(context, event);
            } catch (const std::exception& error) {
                context.popups.message(error.what());
            } catch (...) {
                context.popups.message("Unexpected error");
            }
            break;
        }
    }
    context.console.flush();
    return true;
}

} // namespace app
