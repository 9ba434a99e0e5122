#include "app/dispatch.hpp"

#include "app/list_loading.hpp"
#include "app/save_file.hpp"
#include "core/events.hpp"
#include "ports/port_commands.hpp"
#include "ports/syx_commands.hpp"
#include "rows/row_commands.hpp"
#include "tree/card_backup_command.hpp"
#include "tree/file_commands.hpp"

#include <algorithm>
#include <array>
#include <exception>

namespace app {

namespace {

namespace events = core::events;

constexpr std::array DISPATCH_TABLE = {
    DispatchEntry{events::TREE, onTreeEvent},
    DispatchEntry{events::NEW_FOLDER, tree::newFolder},
    DispatchEntry{events::NEW_FILE, tree::newFile},
    DispatchEntry{events::RENAME_FILE, tree::renameFile},
    DispatchEntry{events::MOVE_FILE, tree::moveFile},
    DispatchEntry{events::COPY_FILE, tree::copyFile},
    DispatchEntry{events::DELETE_FILE, tree::deleteFile},
    DispatchEntry{events::IMPORT_MIDI_FILE, tree::importMidiFile},
    // Only reads the card and the rows stay as they are.
    DispatchEntry{events::BACK_UP_CARD, tree::backUpCard, OnCapture::LeavesRunning},
    // A dump's send reads a file only; a receive listens to the input a capture listens to,
    // so it ends the capture first.
    DispatchEntry{events::SEND_SYX_FILE, ports::sendSyxFile, OnCapture::LeavesRunning},
    DispatchEntry{events::RECEIVE_SYX_FILE, ports::receiveSyxFile},
    DispatchEntry{events::NEW_ROW, rows::newRow},
    DispatchEntry{events::MOVE_ROW, rows::moveRow},
    DispatchEntry{events::COPY_ROW, rows::copyRow},
    DispatchEntry{events::DELETE_ROW, rows::deleteRow},
    DispatchEntry{events::EDIT_ROW, rows::editRow},
    DispatchEntry{events::TRANSFORM_ROWS, rows::transformRows},
    DispatchEntry{events::EXPORT_MIDI_FILE, rows::exportMidiFile, OnCapture::LeavesRunning},
    DispatchEntry{events::SAVE_FILE, saveFile},
    // Keyboard only: no button raises these.
    DispatchEntry{events::MOVE_ROW_UP, rows::moveRowUp},
    DispatchEntry{events::MOVE_ROW_DOWN, rows::moveRowDown},
    DispatchEntry{events::UNDO, rows::undoRowChange},
    DispatchEntry{events::REDO, rows::redoRowChange},
    DispatchEntry{events::FIND, rows::findRow, OnCapture::LeavesRunning},
    DispatchEntry{events::FIND_NEXT, rows::findNextRow, OnCapture::LeavesRunning},
    DispatchEntry{events::MIDI_PORTS, ports::choosePorts},
    DispatchEntry{events::SEND_ROW, ports::sendRow, OnCapture::LeavesRunning},
    DispatchEntry{events::SEND_ALL_ROWS, ports::sendAllRows, OnCapture::LeavesRunning},
    DispatchEntry{events::CAPTURE, ports::toggleCapture, OnCapture::LeavesRunning},
    DispatchEntry{events::STOP_CAPTURE, ports::stopCaptureKey, OnCapture::LeavesRunning},
    // Raised by a capture's input, through the window.
    DispatchEntry{events::CAPTURE_ARRIVED, ports::takeCapturedRows, OnCapture::LeavesRunning},
    // Raised by drops.
    DispatchEntry{events::DROP_ROW, rows::dropRow},
    DispatchEntry{events::DROP_FILE, tree::dropFile},
    DispatchEntry{events::DROP_FILES, tree::dropFiles},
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
    const bool ends_loop = event.key == events::WINDOW_CLOSED || event.key == events::QUIT;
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
    context.views.showCaptureStatus(core::captureStatusText(context.state));
    context.console.flush();
    return true;
}

bool commandAvailable(const core::EditorState& state, std::string_view key) {
    if (key == events::UNDO) {
        return state.history.canUndo();
    }
    if (key == events::REDO) {
        return state.history.canRedo();
    }
    return true;
}

bool commandUnderWay(const core::EditorState& state, std::string_view key) {
    return key == events::CAPTURE && state.midi.capture.has_value();
}

} // namespace app
