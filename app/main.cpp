#include "app/qt_editor.hpp"

int main(int argc, char* argv[]) {
    return app::runEditor(argc, argv);
}
