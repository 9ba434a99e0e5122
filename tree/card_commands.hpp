#pragma once

#include "core/state.hpp"

#include <cstddef>

// Commands on every command file under a folder of the card at once.
namespace tree {

// "Find in Card...": the dialog searches every command file under the selected folder (the
// selected file's folder; the root when nothing is selected) and the hit chosen is opened: the
// tree selects its file and the list its row. Rows the list holds unsaved go only on a yes.
void findInCard(core::Context& context, const core::Event& event);

// "Transform Files...": Transform Rows' changes made to every command file under the selected
// folder (as Find in Card's), after a preview and, when the dialog asks for it, a complete
// backup of the card. Nothing is written when a note would leave 0..127. Each file is replaced
// through the durable writer on a thread of its own, with progress and Cancel. The file whose
// rows the list holds unsaved is left out; the list's file, when changed, is read again.
void transformFiles(core::Context& context, const core::Event& event);

// The most files a popup of Transform Files lists by name; the console lists them all.
inline constexpr std::size_t TRANSFORM_POPUP_FILE_LINES = 10;

} // namespace tree
