#include "app/qt_editor.hpp"

#include "app/console_echo.hpp"
#include "app/console_flushing_popups.hpp"
#include "app/dispatch.hpp"
#include "app/feature_dialogs.hpp"
#include "app/focus_returning_popups.hpp"
#include "app/machine_volumes.hpp"
#include "app/startup.hpp"
#include "core/events.hpp"
#include "ports/rtmidi_ports.hpp"
#include "rows/edit_dialog.hpp"
#include "ui/clipboard.hpp"
#include "ui/main_window.hpp"
#include "ui/qt_popups.hpp"

#include <QApplication>
#include <QScopedValueRollback>
#include <QTimer>
#include <future>
#include <iostream>
#include <system_error>
#include <utility>

namespace app {

namespace {

// Shows the busy cursor while a handler works; a popup the handler opens gets the normal
// cursor back while the person answers it.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

class IdleCursor {
public:
    IdleCursor() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
    ~IdleCursor() { QApplication::restoreOverrideCursor(); }
    IdleCursor(const IdleCursor&) = delete;
    IdleCursor& operator=(const IdleCursor&) = delete;
};

// Every popup with the normal cursor while the person answers it.
using PopupsWithIdleCursor = PopupsAround<IdleCursor>;

} // namespace

std::unique_ptr<ui::MainWindow> openMainWindow(core::EditorState& state,
                                               const core::TreeKey& root) {
    resetState(state, root);
    std::future<core::TreeData> listing;
    try {
        listing = std::async(std::launch::async, listCard, root);
    } catch (const std::system_error&) { // no thread to be had: listed when it is asked for
        listing = std::async(std::launch::deferred, listCard, root);
    }
    auto window =
        std::make_unique<ui::MainWindow>(state.STARTING_PATH, &state.treedata, &state.listbox_data);
    state.treedata = listing.get();
    window->refreshTree();
    return window;
}

int runEditor(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Sorvane card editor"));

    ui::QtPopups startup_popups;
    startup_popups.setChooserShortcuts(syxFoldersOnThisMachine());
    const auto root = chooseRootFolder(startup_popups);
    if (!root) {
        return 1;
    }

    core::EditorState state;
    const auto main_window = openMainWindow(state, *root);
    ui::MainWindow& window = *main_window;
    ui::QtPopups popups(&window);
    popups.setRowEditor(
        [&window](std::string_view title, int cmd, const core::RowEditorPrefill& prefill) {
            return rows::runEditDialog(title, cmd, prefill, &window);
        });
    popups.setFeatureDialogs(
        [&window](const core::Request& request) { return runFeatureDialog(request, &window); });
    PopupsWithIdleCursor idle_cursor_popups(popups);
    FocusReturningPopups focus_returning_popups(idle_cursor_popups, &window);
    // Started from a desktop menu there is no terminal: the window shows the lines too.
    ConsoleEcho console_echo(*std::cout.rdbuf(),
                             [&window](std::string_view line) { window.showConsoleLine(line); });
    std::ostream console(&console_echo);
    ConsoleFlushingPopups handler_popups(focus_returning_popups, console);
    // Asks the MIDI systems nothing before a command needs a port.
    ports::RtMidiPorts midi_ports;
    ui::QtClipboard clipboard;
    core::Context context{state, handler_popups, window, console, &midi_ports, &clipboard};

    window.setCommandAvailable(
        [&state](std::string_view key) { return commandAvailable(state, key); });
    window.setCommandUnderWay(
        [&state](std::string_view key) { return commandUnderWay(state, key); });
    bool running = true;
    bool dispatching = false;
    // A running capture is looked at on the window's clock: its input's thread may not wake the
    // window (JACK's real-time thread may neither lock nor allocate).
    QTimer capture_watch;
    capture_watch.setInterval(core::CAPTURE_WATCH_INTERVAL);
    const auto handle = [&](const std::string& key) {
        // A popup's own event loop runs the watch while a handler waits for the answer: what a
        // capture received is taken once that handler is done, never in the middle of it.
        if (!running || (dispatching && key == core::events::CAPTURE_ARRIVED)) {
            return;
        }
        const QScopedValueRollback dispatching_now(dispatching, true);
        const core::Event event = window.eventFor(key);
        // A long read, save or tree rebuild is work a person notices.
        const BusyCursor busy;
        if (!dispatch(context, event)) {
            running = false;
            capture_watch.stop();
            QCoreApplication::exit(0);
        } else if (state.midi.capture) {
            capture_watch.start();
        } else {
            capture_watch.stop();
        }
    };
    QObject::connect(&capture_watch, &QTimer::timeout, [&] {
        if (core::captureWaiting(state)) {
            handle(std::string(core::events::CAPTURE_ARRIVED));
        }
    });
    window.setEventHandler(handle);
    window.show();
    QApplication::exec();
    // The ports close while the window and the loop are still there; the ports object then
    // waits for the threads that close them.
    state.midi.capture.reset();
    state.midi.output.reset();
    return 0;
}

} // namespace app
