#include "tree/file_commands.hpp"

namespace tree {

void newFolder(app::Context&, const app::Event&) {}
void newFile(app::Context&, const app::Event&) {}
void renameFile(app::Context&, const app::Event&) {}
void moveFile(app::Context&, const app::Event&) {}
void copyFile(app::Context&, const app::Event&) {}
void deleteFile(app::Context&, const app::Event&) {}

} // namespace tree
