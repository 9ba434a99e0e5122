#include "app/dispatch.hpp"

#include "app/list_loading.hpp"
#include "app/save_file.hpp"
#include "core/event_keys.hpp"
#include "ports/port_commands.hpp"
#include "rows/row_commands.hpp"
#include "tree/file_commands.hpp"

#include <algorithm>
#include <array>
#include <exception>

namespace app {

namespace {

namespace keys = core::keys;

constexpr std::array DISPATCH_TABLE = {
    DispatchEntry{keys::TREE, onTreeEvent},
    DispatchEntry{keys::NEW_FOLDER, tree::newFolder},
    DispatchEntry{keys::NEW_FILE, tree::newFile},
    DispatchEntry{keys::RENAME_FILE, tree::renameFile},
    DispatchEntry{keys::MOVE_FILE, tree::moveFile},
    DispatchEntry{keys::COPY_FILE, tree::copyFile},
    DispatchEntry{keys::DELETE_FILE, tree::deleteFile},
    DispatchEntry{keys::IMPORT_MIDI_FILE, tree::importMidiFile},
    DispatchEntry{keys::NEW_ROW, rows::newRow},
    DispatchEntry{keys::MOVE_ROW, rows::moveRow},
    DispatchEntry{keys::COPY_ROW, rows::copyRow},
    DispatchEntry{keys::DELETE_ROW, rows::deleteRow},
    DispatchEntry{keys::EDIT_ROW, rows::editRow},
    DispatchEntry{keys::EXPORT_MIDI_FILE, rows::exportMidiFile, OnCapture::LeavesRunning},
    DispatchEntry{keys::SAVE_FILE, saveFile},
    // Keyboard only: no button raises these.
    DispatchEntry{keys::MOVE_ROW_UP, rows::moveRowUp},
    DispatchEntry{keys::MOVE_ROW_DOWN, rows::moveRowDown},
    DispatchEntry{keys::UNDO, rows::undoRowChange},
    DispatchEntry{keys::REDO, rows::redoRowChange},
    DispatchEntry{keys::FIND, rows::findRow, OnCapture::LeavesRunning},
    DispatchEntry{keys::FIND_NEXT, rows::findNextRow, OnCapture::LeavesRunning},
    DispatchEntry{keys::MIDI_PORTS, ports::choosePorts},
    DispatchEntry{keys::SEND_ROW, ports::sendRow, OnCapture::LeavesRunning},
    DispatchEntry{keys::SEND_ALL_ROWS, ports::sendAllRows, OnCapture::LeavesRunning},
    DispatchEntry{keys::CAPTURE, ports::toggleCapture, OnCapture::LeavesRunning},
    DispatchEntry{keys::STOP_CAPTURE, ports::stopCaptureKey, OnCapture::LeavesRunning},
    // Raised by a capture's input, through the window.
    DispatchEntry{keys::CAPTURE_ARRIVED, ports::takeCapturedRows, OnCapture::LeavesRunning},
    // Raised by drops.
    DispatchEntry{keys::DROP_ROW, rows::dropRow},
    DispatchEntry{keys::DROP_FILE, tree::dropFile},
    DispatchEntry{keys::DROP_FILES, tree::dropFiles},
};

} // namespace

std::span<const DispatchEntry> dispatchTable() {
    return DISPATCH_TABLE;
}

bool dispatch(core::Context& context, const core::Event& event,
              std::span<const DispatchEntry> table) {
    const auto entry =
        std::find_if(table.begin(), table.end(),
                     [&](const DispatchEntry& candidate) { return candidate.key == event.key; });
    const bool ends_loop = event.key == keys::WINDOW_CLOSED || event.key == keys::QUIT;
    if (context.state.midi.capture &&
        (ends_loop || (entry != table.end() && entry->on_capture == OnCapture::Stops))) {
        ports::stopCapture(context);
    }
    if (ends_loop) {
        return false;
    }
    if (entry != table.end()) {
        try {
            entry->handler(context, event);
        } catch (const std::exception& error) {
            context.popups.message(error.what());
        } catch (...) {
            context.popups.message("Unexpected error");
        }
    }
    context.views.showUnsavedChanges(core::unsavedChangesText(context.state));
    context.console.flush();
    return true;
}

bool commandAvailable(const core::EditorState& state, std::string_view key) {
    if (key == keys::UNDO) {
        return state.history.canUndo();
    }
    if (key == keys::REDO) {
        return state.history.canRedo();
    }
    return true;
}

bool commandUnderWay(const core::EditorState& state, std::string_view key) {
    return key == keys::CAPTURE && state.midi.capture.has_value();
}

} // namespace app
