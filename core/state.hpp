#pragma once

#include "core/card_request.hpp"
#include "core/clipboard.hpp"
#include "core/history.hpp"
#include "core/input_queue.hpp"
#include "core/midi_ports.hpp"
#include "core/paths.hpp"
#include "core/popups.hpp"
#include "core/tree_data.hpp"
#include "core/views.hpp"
#include "midi/rows.hpp"

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace core {

// A capture under way: rows go in one after another from where it started.
struct Capture {
    std::unique_ptr<core::MidiInput> input;
    std::shared_ptr<core::CaptureQueue> queue; // shared with the input's thread
    std::size_t first_row = 0;                 // where its first row went
    std::size_t rows = 0;                      // how many it has put in so far
    std::size_t sysex_left_out = 0;
    std::size_t lost = 0; // messages that found the queue full
    std::string port;     // the input's name, as the ports were listed
};

// The MIDI ports chosen for the run (nothing is kept after it) and what uses them.
struct MidiSession {
    core::PortChoice chosen;                  // empty names: None
    std::shared_ptr<core::MidiOutput> output; // the chosen output, once a send opened it
    std::optional<Capture> capture;
    core::SendTimings send_timings;
    std::size_t capture_room = core::CaptureQueue::ROOM; // tests make it small to fill it
    std::size_t receive_room = core::SysexQueue::ROOM;   // the same for a receive
    // Send threads given up on inside the system's send call: the only threads left running.
    std::size_t sends_left_running = 0;
};

// A row to select once the list holds the rows of its file: an opened search hit, whose file
// the tree selects after the event that chose it.
struct RowToShow {
    core::TreeKey file;
    std::size_t row = 0;
};

// Everything a run keeps between events. One instance, owned by start-up.
struct EditorState {
    // The root folder the tree shows.
    core::TreeKey STARTING_PATH;
    core::TreeData treedata;
    midi::RowList listbox_data;
    std::vector<std::string> selected_type{std::string(core::DIR)};
    // The selected node's key; the root folder when nothing is selected.
    core::TreeKey selected_path;
    // Undo and redo for the loaded row list; cleared whenever the list is replaced.
    core::RowHistory history;
    // The file the row list was read from: the selection when it was loaded.
    core::TreeKey rows_file_path;
    // The text the last find looked for.
    std::string find_text;
    std::optional<RowToShow> row_to_show;
    // What the last Find in Card and Transform Files asked: the next ones start from it.
    core::CardQuery card_query;
    core::TransformFilesChoice file_transform;
    MidiSession midi;
};

// What a drop brought and where it was let go.
struct Drop {
    // A row dragged within the list: its position and the position it is to take. For several
    // rows dragged together, the first of them and the position it is to take, the others
    // following it in their order.
    std::size_t row = 0;
    std::size_t target_row = 0;
    // The key of a file dragged within the tree.
    core::TreeKey dragged_key;
    // The paths of files dragged from another program.
    std::vector<std::string> paths;
    // The key of the tree node under the pointer; empty for the tree's empty space.
    core::TreeKey target_key;
    // Every row dragged within the list, in list order, when there were several; empty for one.
    std::vector<std::size_t> rows{};
};

// One event of the main window: the key of the widget that raised it (or a button's caption)
// and the values of the window's inputs at that moment.
struct Event {
    std::string key;
    std::vector<core::TreeKey> tree_selection; // keys of the selected tree nodes
    std::vector<std::size_t> list_selection;   // positions of the selected rows
    Drop drop{};                               // for the drop events only
};

// What a handler works with, and where it reports a failure:
// - the user's errors (nothing or the wrong kind selected, a bad name or destination, a name
//   already taken, nothing to save): an error popup with the handler's own text;
// - a file-system failure that lost the user's action (a create, rename, move, copy, save or
//   read that did not happen): an error popup with the system's message and the path;
// - New Folder's and Delete's file-system errors, and the folders that the rebuild after any
//   change that did happen cannot list: one console line each, the system's message and path.
struct Context {
    EditorState& state;
    core::Popups& popups;
    core::Views& views;
    std::ostream& console;
    core::MidiPorts* ports = nullptr; // none: no MIDI system is offered
    // None: Copy Rows and Cut Rows have nowhere to put rows, and Paste Rows finds none.
    core::Clipboard* clipboard = nullptr;
};

// Replaces the tree data by a fresh fill from the root folder and shows it; the selection and
// the row list stay as they were. Returns the folders that could not be listed.
std::vector<FileError> reloadTree(Context& context);

// The rows of the event's selection that are in the list, ascending, each once.
std::vector<std::size_t> selectedRows(const EditorState& state, const Event& event);

bool isDirSelected(const EditorState& state);
bool isFileSelected(const EditorState& state);
bool isMidiFileSelected(const EditorState& state);

// The popup of a command on the row list when no command file is selected.
inline constexpr std::string_view NO_COMMAND_FILE = "You must first select a .srq file.";

// The folder a new file goes in: the selected folder, the selected file's folder, or the root
// when nothing is selected (or the selected node is no longer in the tree).
core::TreeKey folderOfSelection(const EditorState& state);

// Ends a command that made a file: the tree selects the new file, which loads it into the row
// list, unless the list holds unsaved changes (a capture's rows included). Then the file is only
// shown in the tree and the console says where it is: rows the user made are never dropped
// without a question, and a command is no question.
void selectNewFile(Context& context, const TreeKey& key);

// Replaces the row list by the rows of file (a command file's rows, none for any other file,
// with "Cannot edit SYX files"), which the list then holds, its history cleared, and shows it;
// a row to show in that file is selected. An unreadable file leaves no rows and a popup.
void loadRows(Context& context, const TreeKey& file);

// The second half of the tree event: when a file is selected, its rows loaded into the list.
void loadListForSelection(Context& context);

// Whether a running capture holds something for the window to take: the window asks every
// CAPTURE_WATCH_INTERVAL, since the input's thread may not wake it. Rows appear a moment after
// they are played.
bool captureWaiting(const EditorState& state);
inline constexpr std::chrono::milliseconds CAPTURE_WATCH_INTERVAL{20};

// "Capturing from <port>: N rows" while a capture runs; empty otherwise.
std::string captureStatusText(const EditorState& state);

// "Unsaved changes: " and the file the rows were read from, while the row list is not the one
// loaded or last saved; empty otherwise.
std::string unsavedChangesText(const EditorState& state);

} // namespace core
