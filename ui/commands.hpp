#pragma once

#include "core/events.hpp"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// Where a key works: anywhere in the window, or only while the tree or the list has focus.
enum class KeyScope { Window, Tree, List };

// Which context menu lists a command, if any.
enum class Menu { None, Tree, List };

// Which row of push buttons has a command's button, if any: the file and folder buttons left of
// the tree, the row buttons right of the list, or the bottom row (Quit left, Save File right).
enum class Buttons { None, File, Row, Bottom };

// A command as its button, its keys and the context menus show it; app's dispatch table names
// the same event with its handler. A button row and a menu list their commands in this table's
// order, a menu with a separator where the group changes and each one's first key beside it.
// A button's tooltip names the command's keys (keysText).
struct Command {
    std::string_view event;
    Buttons buttons = Buttons::None;
    std::string_view button{};              // the button's caption
    std::array<std::string_view, 3> keys{}; // as QKeySequence reads them; the rest empty
    KeyScope scope = KeyScope::Window;
    Menu menu = Menu::None;
    int group = 0;
    std::string_view caption{}; // the menu item's text
    // What the item says instead while its command is under way, for a command that the same
    // item stops again; empty where the text never changes.
    std::string_view other_caption{};
    // For a key that does one step of another command (Move Row by one): that command's event.
    std::string_view step_of{};
    // For a key another command also has in the same place: this command takes it while more
    // than one row is selected, the other one otherwise (Delete: Delete Selected Rows, or the
    // one row's Delete Row).
    bool several_rows = false;
};

inline constexpr std::array COMMANDS{std::to_array<Command>({
    {.event = core::events::NEW_FOLDER,
     .buttons = Buttons::File,
     .button = "New Folder",
     .menu = Menu::Tree,
     .caption = "New Folder"},
    {.event = core::events::NEW_FILE,
     .buttons = Buttons::File,
     .button = "New File",
     .menu = Menu::Tree,
     .caption = "New File"},
    {.event = core::events::RENAME_FILE,
     .buttons = Buttons::File,
     .button = "Rename",
     .menu = Menu::Tree,
     .caption = "Rename"},
    {.event = core::events::MOVE_FILE,
     .buttons = Buttons::File,
     .button = "Move",
     .menu = Menu::Tree,
     .caption = "Move"},
    {.event = core::events::COPY_FILE,
     .buttons = Buttons::File,
     .button = "Copy",
     .menu = Menu::Tree,
     .caption = "Copy"},
    {.event = core::events::DELETE_FILE,
     .buttons = Buttons::File,
     .button = "Delete",
     .keys = {"Delete"},
     .scope = KeyScope::Tree,
     .menu = Menu::Tree,
     .caption = "Delete"},
    {.event = core::events::FIND_IN_CARD,
     .keys = {"Ctrl+Shift+F"},
     .menu = Menu::Tree,
     .group = 1,
     .caption = "Find in Card..."},
    {.event = core::events::TRANSFORM_FILES,
     .menu = Menu::Tree,
     .group = 1,
     .caption = "Transform Files..."},
    {.event = core::events::BACK_UP_CARD,
     .menu = Menu::Tree,
     .group = 1,
     .caption = "Back Up Card..."},
    {.event = core::events::SEND_SYX_FILE,
     .keys = {"Ctrl+Shift+Y"},
     .menu = Menu::Tree,
     .group = 2,
     .caption = "Send SYX File"},
    {.event = core::events::RECEIVE_SYX_FILE,
     .menu = Menu::Tree,
     .group = 2,
     .caption = "Receive SYX File..."},
    // Last in its menu, where the keyboard finds it with Up.
    {.event = core::events::IMPORT_MIDI_FILE,
     .menu = Menu::Tree,
     .group = 3,
     .caption = "Import MIDI File..."},

    {.event = core::events::EDIT_ROW,
     .buttons = Buttons::Row,
     .button = "Edit",
     .keys = {"Return", "Enter", "F2"},
     .scope = KeyScope::List,
     .menu = Menu::List,
     .caption = "Edit Row"},
    {.event = core::events::NEW_ROW,
     .buttons = Buttons::Row,
     .button = "New",
     .keys = {"Insert", "Ctrl+N"},
     .menu = Menu::List,
     .caption = "New Row"},
    {.event = core::events::MOVE_ROW,
     .buttons = Buttons::Row,
     .button = "Move",
     .menu = Menu::List,
     .caption = "Move Row"},
    {.event = core::events::COPY_ROW,
     .buttons = Buttons::Row,
     .button = "Copy",
     .menu = Menu::List,
     .caption = "Copy Row"},
    {.event = core::events::DELETE_ROW,
     .buttons = Buttons::Row,
     .button = "Delete",
     .keys = {"Delete"},
     .scope = KeyScope::List,
     .menu = Menu::List,
     .caption = "Delete Row"},
    {.event = core::events::TRANSFORM_ROWS,
     .keys = {"Ctrl+Shift+E"},
     .menu = Menu::List,
     .caption = "Transform Rows..."},
    // The commands for the whole selection, in a group of their own.
    {.event = core::events::DELETE_SELECTED_ROWS,
     .keys = {"Delete"},
     .scope = KeyScope::List,
     .menu = Menu::List,
     .group = 4,
     .caption = "Delete Selected Rows",
     .several_rows = true},
    {.event = core::events::SELECT_SAME_KIND,
     .keys = {"Ctrl+Shift+A"},
     .scope = KeyScope::List,
     .menu = Menu::List,
     .group = 4,
     .caption = "Select Same Kind"},
    // The clipboard's, in a group of their own.
    {.event = core::events::CUT_ROWS,
     .keys = {"Ctrl+X"},
     .scope = KeyScope::List,
     .menu = Menu::List,
     .group = 5,
     .caption = "Cut Rows"},
    {.event = core::events::COPY_ROWS,
     .keys = {"Ctrl+C"},
     .scope = KeyScope::List,
     .menu = Menu::List,
     .group = 5,
     .caption = "Copy Rows"},
    {.event = core::events::PASTE_ROWS,
     .keys = {"Ctrl+V"},
     .scope = KeyScope::List,
     .menu = Menu::List,
     .group = 5,
     .caption = "Paste Rows"},
    {.event = core::events::UNDO,
     .keys = {"Ctrl+Z"},
     .menu = Menu::List,
     .group = 1,
     .caption = "Undo"},
    {.event = core::events::REDO,
     .keys = {"Ctrl+Shift+Z", "Ctrl+Y"},
     .menu = Menu::List,
     .group = 1,
     .caption = "Redo"},
    {.event = core::events::FIND,
     .keys = {"Ctrl+F"},
     .menu = Menu::List,
     .group = 1,
     .caption = "Find..."},
    {.event = core::events::MIDI_PORTS,
     .keys = {"Ctrl+P"},
     .menu = Menu::List,
     .group = 2,
     .caption = "MIDI Ports..."},
    {.event = core::events::SEND_ROW,
     .keys = {"Ctrl+T"},
     .menu = Menu::List,
     .group = 2,
     .caption = "Send Row"},
    {.event = core::events::SEND_ALL_ROWS,
     .keys = {"Ctrl+Shift+T"},
     .menu = Menu::List,
     .group = 2,
     .caption = "Send All Rows"},
    {.event = core::events::CAPTURE,
     .keys = {"Ctrl+R"},
     .menu = Menu::List,
     .group = 2,
     .caption = "Capture from MIDI Input",
     .other_caption = "Stop Capture"},
    {.event = core::events::EXPORT_MIDI_FILE,
     .menu = Menu::List,
     .group = 3,
     .caption = "Export as MIDI File..."},

    // Keys only.
    {.event = core::events::STOP_CAPTURE, .keys = {"Escape"}},
    {.event = core::events::FIND_NEXT, .keys = {"F3"}},
    {.event = core::events::MOVE_ROW_UP,
     .keys = {"Ctrl+Up"},
     .scope = KeyScope::List,
     .step_of = core::events::MOVE_ROW},
    {.event = core::events::MOVE_ROW_DOWN,
     .keys = {"Ctrl+Down"},
     .scope = KeyScope::List,
     .step_of = core::events::MOVE_ROW},
    // Quit before Save File: the bottom row has Quit on its left.
    {.event = core::events::QUIT, .buttons = Buttons::Bottom, .button = "Quit", .keys = {"Ctrl+Q"}},
    {.event = core::events::SAVE_FILE,
     .buttons = Buttons::Bottom,
     .button = "Save File",
     .keys = {"Ctrl+S"}},
})};

namespace detail {

inline std::string joined(const std::vector<std::string_view>& words, std::string_view last_join) {
    std::string text;
    for (std::size_t at = 0; at < words.size(); ++at) {
        if (at > 0) {
            text += at + 1 == words.size() ? last_join : std::string_view(", ");
        }
        text += words[at];
    }
    return text;
}

inline std::string_view whereText(KeyScope scope) {
    switch (scope) {
    case KeyScope::Tree:
        return " in the tree";
    case KeyScope::List:
        return " in the list";
    case KeyScope::Window:
        break;
    }
    return "";
}

} // namespace detail

// The commands that have a button in the given row, in the row's order.
inline std::vector<const Command*> buttonsIn(Buttons row) {
    std::vector<const Command*> commands;
    for (const Command& command : COMMANDS) {
        if (command.buttons == row) {
            commands.push_back(&command);
        }
    }
    return commands;
}

// The keys of an event as a button's tooltip names them, from COMMANDS: "Insert or Ctrl+N",
// "Delete in the list", "Ctrl+Up and Ctrl+Down move by one in the list"; empty when none.
inline std::string keysText(std::string_view event) {
    std::vector<std::string> parts;
    std::vector<std::string_view> steps;
    KeyScope steps_scope = KeyScope::Window;
    for (const Command& command : COMMANDS) {
        std::vector<std::string_view> keys;
        for (const std::string_view key : command.keys) {
            if (!key.empty()) {
                keys.push_back(key);
            }
        }
        if (command.event == event && !keys.empty()) {
            parts.push_back(detail::joined(keys, " or ") +
                            std::string(detail::whereText(command.scope)));
        } else if (command.step_of == event) {
            steps.insert(steps.end(), keys.begin(), keys.end());
            steps_scope = command.scope;
        }
    }
    if (!steps.empty()) {
        parts.push_back(detail::joined(steps, " and ") + " move by one" +
                        std::string(detail::whereText(steps_scope)));
    }
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : "; ") + part;
    }
    return text;
}

} // namespace ui
