#pragma once

#include "core/state.hpp"

namespace tree {

// The handlers of the "File & Folder" buttons. Each reads the selection and never changes it,
// leaves the row list alone, and rebuilds the tree after a change on disk.
void newFolder(core::Context& context, const core::Event& event);
void newFile(core::Context& context, const core::Event& event);
void renameFile(core::Context& context, const core::Event& event);
void moveFile(core::Context& context, const core::Event& event);
void copyFile(core::Context& context, const core::Event& event);
void deleteFile(core::Context& context, const core::Event& event);

// Drops on the tree, onto the folder under the pointer (see core::Drop). A file of the tree is
// moved there as Move moves it, without the prompt. Files from another program are copied there
// as Copy copies, one by one, each refused on its own when something there has its name or when
// it is no file.
void dropFile(core::Context& context, const core::Event& event);
// Standard MIDI Files among them are imported into that folder instead, as Import MIDI File
// imports them.
void dropFiles(core::Context& context, const core::Event& event);

// "Import MIDI File...": the channel messages of a Standard MIDI File become "<name>.srq" in
// the selected folder (the folder of the selected file; the root when nothing is selected),
// never over a file already there. The tree then selects the new file, which loads its rows.
void importMidiFile(core::Context& context, const core::Event& event);

} // namespace tree
