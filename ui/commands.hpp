#pragma once

#include "core/event_keys.hpp"

#include <array>
#include <string_view>

namespace ui {

// A push button of the main window and the event it raises.
struct ButtonKey {
    std::string_view caption;
    std::string_view key;
    std::string_view shortcuts; // as the tooltip names them; empty when there are none
};

inline constexpr std::array<ButtonKey, 6> FILE_BUTTONS{{
    {"New Folder", core::keys::NEW_FOLDER, ""},
    {"New File", core::keys::NEW_FILE, ""},
    {"Rename", core::keys::RENAME_FILE, ""},
    {"Move", core::keys::MOVE_FILE, ""},
    {"Copy", core::keys::COPY_FILE, ""},
    {"Delete", core::keys::DELETE_FILE, "Delete in the tree"},
}};

inline constexpr std::array<ButtonKey, 5> ROW_BUTTONS{{
    {"Edit", core::keys::EDIT_ROW, "Enter or F2 in the list"},
    {"New", core::keys::NEW_ROW, "Insert or Ctrl+N"},
    {"Move", core::keys::MOVE_ROW, "Ctrl+Up and Ctrl+Down move by one"},
    {"Copy", core::keys::COPY_ROW, ""},
    {"Delete", core::keys::DELETE_ROW, "Delete in the list"},
}};

// The bottom row's two buttons, which have no key and raise their captions.
inline constexpr std::array<ButtonKey, 2> BOTTOM_BUTTONS{{
    {"Quit", core::keys::QUIT, "Ctrl+Q"},
    {"Save File", core::keys::SAVE_FILE, "Ctrl+S"},
}};

// Where a key works: anywhere in the window, or only while the tree or the list has focus.
enum class KeyScope { Window, Tree, List };

// Which context menu lists a command, if any.
enum class Menu { None, Tree, List };

// A command as the keyboard and the context menus reach it, raising the same event as its
// button where it has one. A menu lists its commands in this table's order, with a separator
// where the group changes, and shows each one's first key beside it.
struct Command {
    std::string_view event;
    std::array<std::string_view, 3> keys{}; // as QKeySequence reads them; the rest empty
    KeyScope scope = KeyScope::Window;
    Menu menu = Menu::None;
    int group = 0;
    std::string_view caption{}; // the menu item's text
    // What the item says instead while its command is under way, for a command that the same
    // item stops again; empty where the text never changes.
    std::string_view other_caption{};
};

inline constexpr std::array<Command, 26> COMMANDS{{
    {.event = core::keys::NEW_FOLDER, .menu = Menu::Tree, .caption = "New Folder"},
    {.event = core::keys::NEW_FILE, .menu = Menu::Tree, .caption = "New File"},
    {.event = core::keys::RENAME_FILE, .menu = Menu::Tree, .caption = "Rename"},
    {.event = core::keys::MOVE_FILE, .menu = Menu::Tree, .caption = "Move"},
    {.event = core::keys::COPY_FILE, .menu = Menu::Tree, .caption = "Copy"},
    {.event = core::keys::DELETE_FILE,
     .keys = {"Delete"},
     .scope = KeyScope::Tree,
     .menu = Menu::Tree,
     .caption = "Delete"},
    {.event = core::keys::IMPORT_MIDI_FILE,
     .menu = Menu::Tree,
     .group = 1,
     .caption = "Import MIDI File..."},

    {.event = core::keys::EDIT_ROW,
     .keys = {"Return", "Enter", "F2"},
     .scope = KeyScope::List,
     .menu = Menu::List,
     .caption = "Edit Row"},
    {.event = core::keys::NEW_ROW,
     .keys = {"Insert", "Ctrl+N"},
     .menu = Menu::List,
     .caption = "New Row"},
    {.event = core::keys::MOVE_ROW, .menu = Menu::List, .caption = "Move Row"},
    {.event = core::keys::COPY_ROW, .menu = Menu::List, .caption = "Copy Row"},
    {.event = core::keys::DELETE_ROW,
     .keys = {"Delete"},
     .scope = KeyScope::List,
     .menu = Menu::List,
     .caption = "Delete Row"},
    {.event = core::keys::UNDO,
     .keys = {"Ctrl+Z"},
     .menu = Menu::List,
     .group = 1,
     .caption = "Undo"},
    {.event = core::keys::REDO,
     .keys = {"Ctrl+Shift+Z", "Ctrl+Y"},
     .menu = Menu::List,
     .group = 1,
     .caption = "Redo"},
    {.event = core::keys::FIND,
     .keys = {"Ctrl+F"},
     .menu = Menu::List,
     .group = 1,
     .caption = "Find..."},
    {.event = core::keys::MIDI_PORTS,
     .keys = {"Ctrl+P"},
     .menu = Menu::List,
     .group = 2,
     .caption = "MIDI Ports..."},
    {.event = core::keys::SEND_ROW,
     .keys = {"Ctrl+T"},
     .menu = Menu::List,
     .group = 2,
     .caption = "Send Row"},
    {.event = core::keys::SEND_ALL_ROWS,
     .keys = {"Ctrl+Shift+T"},
     .menu = Menu::List,
     .group = 2,
     .caption = "Send All Rows"},
    {.event = core::keys::CAPTURE,
     .keys = {"Ctrl+R"},
     .menu = Menu::List,
     .group = 2,
     .caption = "Capture from MIDI Input",
     .other_caption = "Stop Capture"},
    {.event = core::keys::EXPORT_MIDI_FILE,
     .menu = Menu::List,
     .group = 3,
     .caption = "Export as MIDI File..."},

    // Keys only.
    {.event = core::keys::STOP_CAPTURE, .keys = {"Escape"}},
    {.event = core::keys::FIND_NEXT, .keys = {"F3"}},
    {.event = core::keys::MOVE_ROW_UP, .keys = {"Ctrl+Up"}, .scope = KeyScope::List},
    {.event = core::keys::MOVE_ROW_DOWN, .keys = {"Ctrl+Down"}, .scope = KeyScope::List},
    {.event = core::keys::SAVE_FILE, .keys = {"Ctrl+S"}},
    {.event = core::keys::QUIT, .keys = {"Ctrl+Q"}},
}};

} // namespace ui
