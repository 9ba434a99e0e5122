/*
 * Routes an event to its handler through one static table of entries. dispatch looks up the entry,
 * ends a running capture if the entry says so, then either reports the end of the loop or calls
 * the handler, and finally refreshes the views. commandAvailable and commandUnderWay answer from
 * the same table, so what the window learns about a command comes from the entry that runs it. The
 * editor state in the context links these parts: handlers work on it, and the table's predicates
 * read it.
 */
#include "app/dispatch.hpp"

#include "app/list_loading.hpp"
#include "app/save_file.hpp"
#include "core/events.hpp"
#include "ports/port_commands.hpp"
#include "ports/syx_commands.hpp"
#include "rows/row_commands.hpp"
#include "tree/card_backup_command.hpp"
#include "tree/card_commands.hpp"
#include "tree/file_commands.hpp"

#include <algorithm>
#include <array>
#include <exception>

namespace app {

namespace {

namespace events = core::events;

bool canUndo(const core::EditorState& state) {
    return state.history.canUndo();
}

bool canRedo(const core::EditorState& state) {
    return state.history.canRedo();
}

// The capture is an optional in the state, so its presence alone means that one is running.
bool capturing(const core::EditorState& state) {
    return state.midi.capture.has_value();
}

// The first entry with the event's key wins.
constexpr std::array DISPATCH_TABLE = std::to_array<DispatchEntry>({
    {.key = events::TREE, .handler = onTreeEvent},
    {.key = events::NEW_FOLDER, .handler = tree::newFolder},
    {.key = events::NEW_FILE, .handler = tree::newFile},
    {.key = events::RENAME_FILE, .handler = tree::renameFile},
    {.key = events::MOVE_FILE, .handler = tree::moveFile},
    {.key = events::COPY_FILE, .handler = tree::copyFile},
    {.key = events::DELETE_FILE, .handler = tree::deleteFile},
    {.key = events::IMPORT_MIDI_FILE, .handler = tree::importMidiFile},
    {.key = events::FIND_IN_CARD, .handler = tree::findInCard},
    {.key = events::TRANSFORM_FILES, .handler = tree::transformFiles},
    // Only reads the card and the rows stay as they are.
    {.key = events::BACK_UP_CARD,
     .handler = tree::backUpCard,
     .on_capture = OnCapture::LeavesRunning},
    // A dump's send reads a file only; a receive listens to the input a capture listens to,
    // so it ends the capture first.
    {.key = events::SEND_SYX_FILE,
     .handler = ports::sendSyxFile,
     .on_capture = OnCapture::LeavesRunning},
    {.key = events::RECEIVE_SYX_FILE, .handler = ports::receiveSyxFile},
    {.key = events::NEW_ROW, .handler = rows::newRow},
    {.key = events::MOVE_ROW, .handler = rows::moveRow},
    {.key = events::COPY_ROW, .handler = rows::copyRow},
    {.key = events::DELETE_ROW, .handler = rows::deleteRow},
    {.key = events::EDIT_ROW, .handler = rows::editRow},
    {.key = events::TRANSFORM_ROWS, .handler = rows::transformRows},
    {.key = events::DELETE_SELECTED_ROWS, .handler = rows::deleteSelectedRows},
    // Selects only; a capture's rows keep coming in after the selection.
    {.key = events::SELECT_SAME_KIND,
     .handler = rows::selectSameKind,
     .on_capture = OnCapture::LeavesRunning},
    {.key = events::CUT_ROWS, .handler = rows::cutRows},
    // Only reads the rows.
    {.key = events::COPY_ROWS, .handler = rows::copyRows, .on_capture = OnCapture::LeavesRunning},
    {.key = events::PASTE_ROWS, .handler = rows::pasteRows},
    {.key = events::EXPORT_MIDI_FILE,
     .handler = rows::exportMidiFile,
     .on_capture = OnCapture::LeavesRunning},
    {.key = events::SAVE_FILE, .handler = saveFile},
    // Both end the loop and stop a capture on the way.
    {.key = events::QUIT, .ends_loop = true},
    {.key = events::WINDOW_CLOSED, .ends_loop = true},
    // Keyboard only: no button raises these.
    {.key = events::MOVE_ROW_UP, .handler = rows::moveRowUp},
    {.key = events::MOVE_ROW_DOWN, .handler = rows::moveRowDown},
    {.key = events::UNDO, .handler = rows::undoRowChange, .available = canUndo},
    {.key = events::REDO, .handler = rows::redoRowChange, .available = canRedo},
    {.key = events::FIND, .handler = rows::findRow, .on_capture = OnCapture::LeavesRunning},
    {.key = events::FIND_NEXT,
     .handler = rows::findNextRow,
     .on_capture = OnCapture::LeavesRunning},
    {.key = events::MIDI_PORTS, .handler = ports::choosePorts},
    {.key = events::SEND_ROW, .handler = ports::sendRow, .on_capture = OnCapture::LeavesRunning},
    {.key = events::SEND_ALL_ROWS,
     .handler = ports::sendAllRows,
     .on_capture = OnCapture::LeavesRunning},
    {.key = events::CAPTURE,
     .handler = ports::toggleCapture,
     .on_capture = OnCapture::LeavesRunning,
     .under_way = capturing},
    {.key = events::STOP_CAPTURE,
     .handler = ports::stopCaptureKey,
     .on_capture = OnCapture::LeavesRunning},
    // Raised by a capture's input, through the window.
    {.key = events::CAPTURE_ARRIVED,
     .handler = ports::takeCapturedRows,
     .on_capture = OnCapture::LeavesRunning},
    // Raised by drops.
    {.key = events::DROP_ROW, .handler = rows::dropRow},
    {.key = events::DROP_FILE, .handler = tree::dropFile},
    {.key = events::DROP_FILES, .handler = tree::dropFiles},
});

// Returns a pointer into the table itself, which must therefore outlive the result, or null for an
// unknown key. Every caller has to test for null.
const DispatchEntry* entryFor(std::span<const DispatchEntry> table, std::string_view key) {
    const auto entry =
        std::find_if(table.begin(), table.end(),
                     [&](const DispatchEntry& candidate) { return candidate.key == key; });
    return entry == table.end() ? nullptr : &*entry;
}

} // namespace

std::span<const DispatchEntry> dispatchTable() {
    return DISPATCH_TABLE;
}

// The table is a parameter so that a caller can pass its own entries; the two queries below always
// read the built-in one.
bool dispatch(core::Context& context, const core::Event& event,
              std::span<const DispatchEntry> table) {
    const DispatchEntry* entry = entryFor(table, event.key);
    // This precedes both the end-of-loop test and the handler: Quit ends a capture on its way out,
    // and a handler that changes the list starts with no capture still inserting rows. Stops is
    // the default, so a new entry that should spare a capture must say LeavesRunning. An unknown
    // key has no entry and touches nothing.
    if (context.state.midi.capture && entry && entry->on_capture == OnCapture::Stops) {
        ports::stopCapture(context);
    }
    // Returns before the views are refreshed, as nothing follows in the loop that would need them.
    if (entry && entry->ends_loop) {
        return false;
    }
    if (entry && entry->handler) {
        // Handlers are called from the window's event loop, so an exception is turned into a popup
        // here and the loop goes on. The function then continues below, so the views also show
        // whatever the handler changed before it threw.
        try {
            entry->handler(context, event);
        } catch (const std::exception& error) {
            context.popups.message(error.what());
        } catch (...) {
            context.popups.message("Unexpected error");
        }
    }
    // Reached after a handler that succeeded, after one that threw, and for a key without an
    // entry, so the title and status never depend on a handler remembering to update them.
    context.views.showUnsavedChanges(core::unsavedChangesText(context.state));
    context.views.showCaptureStatus(core::captureStatusText(context.state));
    context.console.flush();
    return true;
}

// Says yes unless a predicate says no: an unknown key or an entry without a predicate counts as
// available. With an empty history, Undo gives false while Save gives true. dispatch does not ask
// this, so a handler can still be called when its command is unavailable.
bool commandAvailable(const core::EditorState& state, std::string_view key) {
    const DispatchEntry* entry = entryFor(DISPATCH_TABLE, key);
    return !entry || !entry->available || entry->available(state);
}

// The default is the reverse of commandAvailable's: without an entry or a predicate the answer is
// no. During a capture the CAPTURE key gives true, while STOP_CAPTURE, which has no predicate,
// gives false.
bool commandUnderWay(const core::EditorState& state, std::string_view key) {
    const DispatchEntry* entry = entryFor(DISPATCH_TABLE, key);
    return entry && entry->under_way && entry->under_way(state);
}

} // namespace app
