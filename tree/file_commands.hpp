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
void dropFiles(core::Context& context, const core::Event& event);

} // namespace tree
