#pragma once

#include <string_view>

// The identifier of every event the main window raises: the key the window gives the widget
// that raises it, or the caption of a button that has none. The only place outside the tests
// where one is spelled; "keys" elsewhere are key sequences.
namespace core::events {

// The label that shows the root folder; it raises nothing.
inline constexpr std::string_view TITLE = "_Title_";

inline constexpr std::string_view TREE = "_TREE_";
inline constexpr std::string_view LIST = "_LIST_";

inline constexpr std::string_view NEW_FOLDER = "_NewFolder_";
inline constexpr std::string_view NEW_FILE = "_NewFile_";
inline constexpr std::string_view RENAME_FILE = "_RenameFile_";
inline constexpr std::string_view MOVE_FILE = "_MoveFile_";
inline constexpr std::string_view COPY_FILE = "_CopyFile_";
inline constexpr std::string_view DELETE_FILE = "_DeleteFile_";

inline constexpr std::string_view EDIT_ROW = "_EditRow_";
inline constexpr std::string_view NEW_ROW = "_NewRow_";
inline constexpr std::string_view MOVE_ROW = "_MoveRow_";
inline constexpr std::string_view COPY_ROW = "_CopyRow_";
inline constexpr std::string_view DELETE_ROW = "_DeleteRow_";
// The list's context menu and keys: no button has it.
inline constexpr std::string_view TRANSFORM_ROWS = "_TransformRows_";
// The commands for the whole selection of rows: the list's context menu and keys.
inline constexpr std::string_view DELETE_SELECTED_ROWS = "_DeleteSelectedRows_";
inline constexpr std::string_view SELECT_SAME_KIND = "_SelectSameKind_";
// The clipboard's commands on the selected rows: the list's context menu and keys.
inline constexpr std::string_view CUT_ROWS = "_CutRows_";
inline constexpr std::string_view COPY_ROWS = "_CopyRows_";
inline constexpr std::string_view PASTE_ROWS = "_PasteRows_";

// The two buttons without a key raise their captions.
inline constexpr std::string_view QUIT = "Quit";
inline constexpr std::string_view SAVE_FILE = "Save File";

// Not a widget's: the user closed the window.
inline constexpr std::string_view WINDOW_CLOSED = "__WINDOW_CLOSED__";

// Raised by keys only; no button has them.
inline constexpr std::string_view MOVE_ROW_UP = "_MoveRowUp_";
inline constexpr std::string_view MOVE_ROW_DOWN = "_MoveRowDown_";
inline constexpr std::string_view UNDO = "_Undo_";
inline constexpr std::string_view REDO = "_Redo_";
inline constexpr std::string_view FIND = "_Find_";
inline constexpr std::string_view FIND_NEXT = "_FindNext_";

// The MIDI port commands: the list's context menu and keys.
inline constexpr std::string_view MIDI_PORTS = "_MidiPorts_";
inline constexpr std::string_view SEND_ROW = "_SendRow_";
inline constexpr std::string_view SEND_ALL_ROWS = "_SendAllRows_";
inline constexpr std::string_view CAPTURE = "_Capture_"; // starts a capture, or stops it
inline constexpr std::string_view STOP_CAPTURE = "_StopCapture_";
// Not a widget's: messages a capture received wait to become rows.
inline constexpr std::string_view CAPTURE_ARRIVED = "_CaptureArrived_";

// System exclusive dumps: the tree's context menu, and a key for the send.
inline constexpr std::string_view SEND_SYX_FILE = "_SendSyxFile_";
inline constexpr std::string_view RECEIVE_SYX_FILE = "_ReceiveSyxFile_";

// Standard MIDI Files: the tree's and the list's context menus.
inline constexpr std::string_view IMPORT_MIDI_FILE = "_ImportMidiFile_";
inline constexpr std::string_view EXPORT_MIDI_FILE = "_ExportMidiFile_";

// The whole card copied elsewhere: the tree's context menu.
inline constexpr std::string_view BACK_UP_CARD = "_BackUpCard_";
// Every command file under a folder at once: the tree's context menu, and a key for the find.
inline constexpr std::string_view FIND_IN_CARD = "_FindInCard_";
inline constexpr std::string_view TRANSFORM_FILES = "_TransformFiles_";

// Raised by a drop: a row within the list, a file within the tree, files from another program
// onto the tree.
inline constexpr std::string_view DROP_ROW = "_DropRow_";
inline constexpr std::string_view DROP_FILE = "_DropFile_";
inline constexpr std::string_view DROP_FILES = "_DropFiles_";

} // namespace core::events
