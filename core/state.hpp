#pragma once

#include "core/history.hpp"
#include "core/popups.hpp"
#include "core/tree_data.hpp"
#include "core/views.hpp"
#include "midi/rows.hpp"

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace core {

// Everything a run keeps between events. One instance, owned by start-up.
struct EditorState {
    std::string STARTING_PATH;
    core::TreeData treedata;
    midi::RowList listbox_data;
    std::vector<std::string> selected_type{std::string(core::DIR)};
    std::string selected_path;
    // Undo and redo for the loaded row list; cleared whenever the list is replaced.
    core::RowHistory history;
    // The text the last find looked for.
    std::string find_text;
};

// One event of the main window: the key of the widget that raised it (or a button's caption)
// and the values of the window's inputs at that moment.
struct Event {
    std::string key;
    std::vector<std::string> tree_selection; // keys of the selected tree nodes
    std::vector<std::size_t> list_selection; // positions of the selected rows
};

// What a handler works with.
struct Context {
    EditorState& state;
    core::Popups& popups;
    core::Views& views;
    std::ostream& console;
};

bool isDirSelected(const EditorState& state);
bool isFileSelected(const EditorState& state);
bool isMidiFileSelected(const EditorState& state);

} // namespace core
