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

struct KeyBinding {
    std::string_view keys; // as QKeySequence reads them
    std::string_view event;
    KeyScope scope;
};

// Every command without the mouse: each key raises the same event as its button.
inline constexpr std::array<KeyBinding, 16> KEY_BINDINGS{{
    {"Ctrl+S", core::keys::SAVE_FILE, KeyScope::Window},
    {"Ctrl+Q", core::keys::QUIT, KeyScope::Window},
    {"Insert", core::keys::NEW_ROW, KeyScope::Window},
    {"Ctrl+N", core::keys::NEW_ROW, KeyScope::Window},
    {"Ctrl+Z", core::keys::UNDO, KeyScope::Window},
    {"Ctrl+Shift+Z", core::keys::REDO, KeyScope::Window},
    {"Ctrl+Y", core::keys::REDO, KeyScope::Window},
    {"Ctrl+F", core::keys::FIND, KeyScope::Window},
    {"F3", core::keys::FIND_NEXT, KeyScope::Window},
    {"Return", core::keys::EDIT_ROW, KeyScope::List},
    {"Enter", core::keys::EDIT_ROW, KeyScope::List},
    {"F2", core::keys::EDIT_ROW, KeyScope::List},
    {"Delete", core::keys::DELETE_ROW, KeyScope::List},
    {"Ctrl+Up", core::keys::MOVE_ROW_UP, KeyScope::List},
    {"Ctrl+Down", core::keys::MOVE_ROW_DOWN, KeyScope::List},
    {"Delete", core::keys::DELETE_FILE, KeyScope::Tree},
}};

} // namespace ui
