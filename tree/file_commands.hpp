#pragma once

#include "app/state.hpp"

namespace tree {

// The handlers of the "File & Folder" buttons. Each reads the selection and never changes it,
// leaves the row list alone, and rebuilds the tree after a change on disk.
void newFolder(app::Context& context, const app::Event& event);
void newFile(app::Context& context, const app::Event& event);
void renameFile(app::Context& context, const app::Event& event);
void moveFile(app::Context& context, const app::Event& event);
void copyFile(app::Context& context, const app::Event& event);
void deleteFile(app::Context& context, const app::Event& event);

} // namespace tree
