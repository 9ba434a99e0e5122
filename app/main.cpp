/*
 * Sets up the log's console before the editor can write anything.
 */
#include "app/parent_console.hpp"
#include "app/qt_editor.hpp"

int main(int argc, char* argv[]) {
    app::writeLogToParentConsole();
    return app::runEditor(argc, argv);
}
