#include "app/qt_editor.hpp"

#include "app/card_volumes.hpp"
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "rows/edit_dialog.hpp"
#include "ui/main_window.hpp"
#include "ui/qt_popups.hpp"

#include <QApplication>
#include <iostream>

namespace app {

int runEditor(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvane card editor"));

    ui::QtPopups startup_popups;
    startup_popups.setChooserShortcuts(syxFoldersOnThisMachine());
    const auto root = chooseRootFolder(startup_popups);
    if (!root) {
        return 1;
    }

    EditorState state;
    initialiseState(state, *root);
    ui::MainWindow window(state.STARTING_PATH, &state.treedata, &state.listbox_data);
    ui::QtPopups popups(&window);
    popups.setRowEditor(
        [&window](std::string_view title, int cmd, const ui::RowEditorPrefill& prefill) {
            return rows::runEditDialog(title, cmd, prefill, &window);
        });
    Context context{state, popups, window, std::cout};

    bool running = true;
    window.setEventHandler([&](const std::string& key) {
        if (!running) {
            return;
        }
        const Event event{key, window.selectedTreeKeys(), window.selectedRows()};
        if (!dispatch(context, event)) {
            running = false;
            QCoreApplication::exit(0);
        }
    });
    window.show();
    QApplication::exec();
    return 0;
}

} // namespace app
