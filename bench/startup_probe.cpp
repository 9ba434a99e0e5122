// Process start to the main window shown, off screen; scripts/bench.sh times it from outside.
//   startup_probe editor <card folder>   the editor's own start-up and window
//   startup_probe bare                   the baseline: an empty window
//   startup_probe label                  a window with one line of text, for reference: the
//                                        first text pays for the font set-up
#include "app/qt_editor.hpp"

#include <QApplication>
#include <QLabel>
#include <QWindow>
#include <cstring>
#include <memory>

namespace {

void showUntilExposed(QWidget& window) {
    window.show();
    while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (std::strcmp(argv[1], "bare") == 0) {
        QWidget window;
        showUntilExposed(window);
        return 0;
    }
    if (std::strcmp(argv[1], "label") == 0) {
        QLabel window(QStringLiteral("Editor"));
        showUntilExposed(window);
        return 0;
    }
    if (std::strcmp(argv[1], "editor") != 0 || argc < 3) {
        return 2;
    }
    core::EditorState state;
    const auto window = app::openMainWindow(state, core::TreeKey(argv[2]));
    showUntilExposed(*window);
    return 0;
}
