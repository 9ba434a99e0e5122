// The editor's speed and memory figures, each beside its baseline in the same run.
// scripts/bench.sh builds this in Release and prints the table with the ratios.
#include "app/dispatch.hpp"
#include "app/save_file.hpp"
#include "bench/bench_popups.hpp"
#include "bench/fixtures.hpp"
#include "core/card_search.hpp"
#include "core/card_transform.hpp"
#include "core/durable_files.hpp"
#include "core/files.hpp"
#include "core/history.hpp"
#include "core/state.hpp"
#include "core/tree_data.hpp"
#include "midi/transform.hpp"
#include "midi/writer.hpp"
#include "rows/row_commands.hpp"
#include "tree/tree_event.hpp"
#include "ui/clipboard.hpp"
#include "ui/main_window.hpp"

#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QTreeView>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

constexpr std::size_t MILLION = 1'000'000;
// 1,310 folders and 8,690 files: 10,000 entries.
constexpr std::size_t CARD_FILES = 8'690;

fs::path workFolder() {
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / ("editor-bench-" + std::to_string(::getpid()));
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

// The 10^6-message file; EDITOR_BENCH_MIDI names one made beforehand by make_fixture (the
// same generator and seed), so that a peer reader can be timed on the very same bytes.
const std::string& commandFile(std::size_t messages = MILLION) {
    static std::map<std::size_t, std::string> files;
    auto& path = files[messages];
    if (path.empty()) {
        const char* given = std::getenv("EDITOR_BENCH_MIDI");
        if (messages == MILLION && given != nullptr && *given != '\0') {
            path = given;
        } else {
            path = (workFolder() / ("rows" + std::to_string(messages) + ".srq")).string();
            bench::writeBytes(path, bench::makeCommandBytes(messages));
        }
    }
    return path;
}

std::size_t residentBytes() {
    long pages = 0;
    long resident = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

midi::RowList readRows(const std::string& path) {
    return core::parseMidiFile(path).rows;
}

// A shown main window over the editor's state, as the running editor has it.
struct Editor {
    core::EditorState state;
    bench::BenchPopups popups;
    ui::QtClipboard clipboard; // the system's, through Qt, as the editor has it
    std::ostringstream console;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<core::Context> context;

    explicit Editor(const std::string& root) {
        state.STARTING_PATH = core::TreeKey(root);
        state.selected_path = state.STARTING_PATH;
        core::addFilesInFolder(state.treedata, core::TreeKey(), state.STARTING_PATH);
        window = std::make_unique<ui::MainWindow>(state.STARTING_PATH, &state.treedata,
                                                  &state.listbox_data);
        window->show();
        context = std::make_unique<core::Context>(
            core::Context{state, popups, *window, console, nullptr, &clipboard});
        QCoreApplication::processEvents();
    }
    QListView* listView() const { return window->findChild<QListView*>(QStringLiteral("_LIST_")); }
    QTreeView* treeView() const { return window->findChild<QTreeView*>(QStringLiteral("_TREE_")); }
    void repaint() const {
        QCoreApplication::processEvents();
        window->repaint();
    }
};

// Every window the figures use; emptied before the application object goes.
std::vector<std::unique_ptr<Editor>> all_editors;

Editor* newEditor(const std::string& root) {
    all_editors.push_back(std::make_unique<Editor>(root));
    return all_editors.back().get();
}

Editor& rowEditor(std::size_t messages) {
    static std::map<std::size_t, Editor*> editors;
    auto& editor = editors[messages];
    if (editor == nullptr) {
        const fs::path root = workFolder() / ("rows-card-" + std::to_string(messages));
        fs::create_directories(root);
        editor = newEditor(root.string());
    }
    editor->state.listbox_data = readRows(commandFile(messages));
    editor->window->refreshList();
    editor->repaint();
    return *editor;
}

void BM_Read(benchmark::State& bench_state, std::size_t messages) {
    const std::string& path = commandFile(messages);
    std::size_t rows = 0;
    for (auto _ : bench_state) {
        const midi::RowList read = readRows(path);
        rows = read.size();
        benchmark::DoNotOptimize(read.data());
    }
    bench_state.SetItemsProcessed(static_cast<std::int64_t>(rows) * bench_state.iterations());
    bench_state.counters["rows"] = static_cast<double>(rows);
}

// The read of a file made for one figure, as selecting it reads it.
void BM_ReadFile(benchmark::State& bench_state, const std::string& (*file)()) {
    const std::string& path = file();
    std::size_t rows = 0;
    for (auto _ : bench_state) {
        const midi::RowList read = readRows(path);
        rows = read.size();
        benchmark::DoNotOptimize(read.data());
    }
    bench_state.counters["rows"] = static_cast<double>(rows);
}

// Run alone in a fresh process (scripts/bench.sh does): earlier benchmarks' freed memory would
// otherwise be reused without showing in the resident size.
void BM_Memory(benchmark::State& bench_state) {
    const std::string& path = commandFile();
    midi::RowList kept;
    double per_row = 0;
    for (auto _ : bench_state) {
        const std::size_t before = residentBytes();
        kept = readRows(path);
        const std::size_t after = residentBytes();
        per_row = static_cast<double>(after - before) / static_cast<double>(kept.size());
    }
    bench_state.counters["bytes_per_row"] = per_row;
}

enum class Command { Delete, Move, Copy, Edit, UndoRedo, Drop };
enum class Where { First, Middle, Last };

std::size_t commandRowNear(const midi::RowList& rows, std::size_t position) {
    for (std::size_t at = position; at < rows.size(); ++at) {
        if (std::holds_alternative<midi::CommandRow>(rows[at])) {
            return at;
        }
    }
    for (std::size_t at = position; at-- > 0;) {
        if (std::holds_alternative<midi::CommandRow>(rows[at])) {
            return at;
        }
    }
    return position;
}

void BM_RowCommand(benchmark::State& bench_state, Command command, Where where,
                   std::size_t messages) {
    Editor& editor = rowEditor(messages);
    auto& rows = editor.state.listbox_data;
    editor.state.selected_type = {std::string(core::FILE)};
    editor.state.history.clear();
    if (command == Command::Drop) {
        // A drop comes from the window, as an event once the drag is over.
        editor.window->setEventHandler([&editor](const std::string& key) {
            app::dispatch(*editor.context, editor.window->eventFor(key));
        });
    }
    for (auto _ : bench_state) {
        const std::size_t last = rows.size() - 1;
        std::size_t position = where == Where::First ? 0 : where == Where::Middle ? last / 2 : last;
        core::Event event;
        event.key = "bench";
        switch (command) {
        case Command::Delete:
            event.list_selection = {position};
            rows::deleteRow(*editor.context, event);
            break;
        case Command::Move:
            // To the next place (the previous one for the last row).
            event.list_selection = {position};
            editor.popups.move_target = std::to_string(position == last ? last : position + 2);
            rows::moveRow(*editor.context, event);
            break;
        case Command::Copy:
            event.list_selection = {position};
            rows::copyRow(*editor.context, event);
            break;
        case Command::Edit:
            position = commandRowNear(rows, position);
            event.list_selection = {position};
            rows::editRow(*editor.context, event);
            break;
        case Command::UndoRedo:
            // After one Delete here, undo and redo it in turn: each puts the row back at this
            // place or takes it out again, with one refresh.
            if (editor.state.history.canRedo()) {
                rows::redoRowChange(*editor.context, event);
            } else if (editor.state.history.canUndo()) {
                rows::undoRowChange(*editor.context, event);
            } else {
                event.list_selection = {position};
                rows::deleteRow(*editor.context, event);
            }
            break;
        case Command::Drop: {
            // The row the view hands over, let go on the next row (the previous one for the
            // last row); repaint() lets the window raise the event.
            QAbstractItemModel* model = editor.listView()->model();
            const int from = static_cast<int>(position);
            const int onto = position == last ? from - 1 : from + 1;
            const std::unique_ptr<QMimeData> data(model->mimeData({model->index(from, 0)}));
            model->dropMimeData(data.get(), Qt::MoveAction, -1, 0, model->index(onto, 0));
            break;
        }
        }
        editor.repaint();
    }
    editor.window->setEventHandler({});
    bench_state.counters["rows"] = static_cast<double>(rows.size());
}

// Transform Rows over all 10^6 rows through its command, the list refreshed and drawn: each time
// every channel message moves to the other of channels 2 and 3 with a new velocity, so each run
// changes the same rows and titles them anew. The history, which would keep every run, is
// emptied between them, untimed. Its baseline is Read/1000000, which titles the same rows.
void BM_TransformRows(benchmark::State& bench_state) {
    Editor& editor = rowEditor(MILLION);
    editor.state.selected_type = {std::string(core::FILE)};
    editor.state.history.clear();
    core::Event event;
    event.key = "bench";
    event.list_selection = {0};
    for (auto _ : bench_state) {
        rows::transformRows(*editor.context, event);
        editor.repaint();
        bench_state.PauseTiming();
        editor.state.history.clear();
        bench_state.ResumeTiming();
    }
    bench_state.counters["rows"] = static_cast<double>(editor.state.listbox_data.size());
}

// The pass alone: the changed run made, and let go again, without the list or the history.
void BM_TransformPass(benchmark::State& bench_state) {
    const midi::RowList rows = readRows(commandFile());
    const midi::RowTransform transform{midi::ChannelMove{std::nullopt, 2}, 0,
                                       midi::SetVelocity{90}};
    std::size_t changed = 0;
    for (auto _ : bench_state) {
        const auto outcome = midi::transformRows(rows, transform);
        changed = std::get<midi::TransformedRun>(outcome).changed;
        benchmark::DoNotOptimize(changed);
    }
    bench_state.SetItemsProcessed(static_cast<std::int64_t>(rows.size()) *
                                  bench_state.iterations());
    bench_state.counters["changed"] = static_cast<double>(changed);
}

// 10^6 messages on channel 0 but for one Control Change near the top, on channel 1 (the
// user's 2): a channel move from there changes that row alone.
const std::string& oneRowApartFile() {
    static const std::string path = [] {
        std::vector<std::uint8_t> bytes = bench::makeCommandBytes(MILLION);
        for (auto& byte : bytes) {
            if (byte >= 0x80 && byte < 0xF0) {
                byte &= 0xF0;
            }
        }
        // The maker gives every Control Change its status byte, and none to a message after it.
        *std::find(bytes.begin(), bytes.end(), std::uint8_t{0xB0}) = 0xB1;
        const std::string file = (workFolder() / "one-row-apart.srq").string();
        bench::writeBytes(file, bytes);
        return file;
    }();
    return path;
}

// What the undo step of a transform that changes one row near the top of 10^6 rows holds
// (core::heldBytes), once made and once undone, beside the bytes that row takes in the list:
// its place there and its title's text. The time is the command's, the list refreshed.
void BM_TransformUndoStep(benchmark::State& bench_state) {
    Editor& editor = rowEditor(MILLION);
    auto& state = editor.state;
    state.listbox_data = readRows(oneRowApartFile());
    editor.window->refreshList();
    state.selected_type = {std::string(core::FILE)};
    state.history.clear();
    editor.popups.given_transform =
        core::TransformChoice{1, state.listbox_data.size(), {midi::ChannelMove{1, 2}, 0, {}}};
    core::Event event;
    event.key = "bench";
    event.list_selection = {0};
    double made = 0;
    double undone = 0;
    double row = 0;
    for (auto _ : bench_state) {
        rows::transformRows(*editor.context, event);
        editor.repaint();
        bench_state.PauseTiming();
        const core::RowChange& step = state.history.changes().back();
        const auto& run = std::get<core::row_change::ReplaceRun>(step);
        if (run.rows.size() != 1) {
            bench_state.SkipWithError("the transform did not change one row");
            break;
        }
        made = static_cast<double>(core::heldBytes(step));
        row = static_cast<double>(sizeof(midi::Row) +
                                  midi::displayText(state.listbox_data[run.position]).size());
        rows::undoRowChange(*editor.context, event);
        undone = static_cast<double>(core::heldBytes(state.history.changes().back()));
        state.history.clear();
        bench_state.ResumeTiming();
    }
    editor.popups.given_transform.reset();
    bench_state.counters["step_bytes"] = made;
    bench_state.counters["undone_step_bytes"] = undone;
    bench_state.counters["row_bytes"] = row;
}

// The bytes a list of rows keeps alive, counted as core::heldBytes counts an undo step's: the
// room of its rows and each title block they use, once.
std::size_t listBytes(const midi::RowList& rows) {
    midi::TitleBlockTally titles;
    for (const midi::Row& row : rows) {
        if (const auto* command = std::get_if<midi::CommandRow>(&row)) {
            titles.add(command->title);
        }
    }
    return rows.capacity() * sizeof(midi::Row) + titles.bytes();
}

// Ctrl+A in the window, then Delete Selected Rows answered Yes, the emptied list drawn. Undo,
// untimed, puts every row back for the next round. Its baseline is Read/1000000.
void BM_DeleteAllRows(benchmark::State& bench_state) {
    Editor& editor = rowEditor(MILLION);
    auto& state = editor.state;
    state.selected_type = {std::string(core::FILE)};
    state.history.clear();
    const std::size_t rows = state.listbox_data.size();
    double step_bytes = 0;
    double list_bytes = 0;
    for (auto _ : bench_state) {
        bench_state.PauseTiming();
        list_bytes = static_cast<double>(listBytes(state.listbox_data));
        bench_state.ResumeTiming();
        editor.listView()->selectAll();
        rows::deleteSelectedRows(*editor.context, editor.window->eventFor("bench"));
        editor.repaint();
        bench_state.PauseTiming();
        if (!state.listbox_data.empty() || !state.history.canUndo()) {
            bench_state.SkipWithError("the rows were not deleted");
            break;
        }
        step_bytes = static_cast<double>(core::heldBytes(*state.history.nextUndo()));
        rows::undoRowChange(*editor.context, {});
        state.history.clear();
        editor.repaint();
        bench_state.ResumeTiming();
    }
    bench_state.counters["rows"] = static_cast<double>(rows);
    bench_state.counters["step_bytes"] = step_bytes;
    bench_state.counters["list_bytes"] = list_bytes;
}

// Its undo: every row back, selected as they were, and drawn. The delete before it is untimed.
void BM_UndoDeleteAllRows(benchmark::State& bench_state) {
    Editor& editor = rowEditor(MILLION);
    auto& state = editor.state;
    state.selected_type = {std::string(core::FILE)};
    state.history.clear();
    const std::size_t rows = state.listbox_data.size();
    for (auto _ : bench_state) {
        bench_state.PauseTiming();
        editor.listView()->selectAll();
        rows::deleteSelectedRows(*editor.context, editor.window->eventFor("bench"));
        editor.repaint();
        bench_state.ResumeTiming();
        rows::undoRowChange(*editor.context, {});
        editor.repaint();
        bench_state.PauseTiming();
        if (state.listbox_data.size() != rows || editor.window->selectedRowCount() != rows) {
            bench_state.SkipWithError("the rows were not put back and selected");
            break;
        }
        state.history.clear();
        bench_state.ResumeTiming();
    }
    bench_state.counters["rows"] = static_cast<double>(rows);
}

// Copy Rows and Paste Rows of 10^5 rows: the middle tenth of the 10^6-message file.
constexpr std::size_t COPIED = 100'000;

std::size_t firstCopied(const midi::RowList& rows) {
    return (rows.size() - COPIED) / 2;
}

// A command file of the copied rows alone, as the writer writes them: the read of the same rows
// is the measure of both commands, which make and read back their bytes and text.
const std::string& copiedRowsFile() {
    static const std::string path = [] {
        const midi::RowList rows = readRows(commandFile());
        const std::string file = (workFolder() / "copied-rows.srq").string();
        bench::writeBytes(file,
                          midi::encodeRows(std::span(rows).subspan(firstCopied(rows), COPIED)));
        return file;
    }();
    return path;
}

// Selects rows first to first + count - 1 in the window, as Shift+click does.
void selectRun(Editor& editor, std::size_t first, std::size_t count) {
    QAbstractItemModel* model = editor.listView()->model();
    const QItemSelection run(model->index(static_cast<int>(first), 0),
                             model->index(static_cast<int>(first + count - 1), 0));
    editor.listView()->selectionModel()->select(run, QItemSelectionModel::ClearAndSelect);
}

// Copy Rows of the 10^5 rows selected in the middle of 10^6, from the window's event to both
// forms on the system clipboard. Its baseline is ReadCopied/100000.
void BM_CopyRows(benchmark::State& bench_state) {
    Editor& editor = rowEditor(MILLION);
    selectRun(editor, firstCopied(editor.state.listbox_data), COPIED);
    editor.repaint();
    std::size_t text_bytes = 0;
    for (auto _ : bench_state) {
        rows::copyRows(*editor.context, editor.window->eventFor("bench"));
        bench_state.PauseTiming();
        const auto text = editor.clipboard.text();
        if (!editor.clipboard.rows() || !text) {
            bench_state.SkipWithError("the rows are not on the clipboard");
            break;
        }
        text_bytes = text->size();
        QGuiApplication::clipboard()->clear();
        bench_state.ResumeTiming();
    }
    bench_state.counters["rows"] = static_cast<double>(COPIED);
    bench_state.counters["text_bytes"] = static_cast<double>(text_bytes);
}

// Paste Rows of what Copy Rows put there, after the middle row of 10^6: the rows read back,
// put in, recorded for undo, selected and drawn. Undo, untimed, takes them out for the next
// round. With from_text, another program's copy of the same rows as text alone.
void BM_PasteRows(benchmark::State& bench_state, bool from_text) {
    Editor& editor = rowEditor(MILLION);
    auto& state = editor.state;
    // Paste Rows goes into a command file: the one the rows were read from.
    state.selected_type = {std::string(core::FILE)};
    state.selected_path = core::TreeKey(commandFile());
    state.history.clear();
    const std::size_t rows = state.listbox_data.size();
    const std::size_t middle = rows / 2;
    selectRun(editor, firstCopied(state.listbox_data), COPIED);
    rows::copyRows(*editor.context, editor.window->eventFor("bench"));
    if (from_text) {
        const auto text = editor.clipboard.text().value_or("");
        QGuiApplication::clipboard()->setText(
            QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    }
    selectRun(editor, middle, 1);
    editor.repaint();
    for (auto _ : bench_state) {
        rows::pasteRows(*editor.context, editor.window->eventFor("bench"));
        editor.repaint();
        bench_state.PauseTiming();
        if (state.listbox_data.size() != rows + COPIED ||
            editor.window->selectedRowCount() != COPIED) {
            static std::string why;
            why = editor.popups.first_message.value_or("the rows were not pasted and selected");
            bench_state.SkipWithError(why.c_str());
        }
        rows::undoRowChange(*editor.context, {});
        state.history.clear();
        selectRun(editor, middle, 1);
        editor.repaint();
        bench_state.ResumeTiming();
    }
    state.selected_path = state.STARTING_PATH;
    QGuiApplication::clipboard()->clear();
    bench_state.counters["rows"] = static_cast<double>(COPIED);
}

// The baseline: the same refresh done by refilling a widget list box with every row's line.
void BM_RefillListWidget(benchmark::State& bench_state) {
    const midi::RowList rows = readRows(commandFile());
    QListWidget list;
    list.resize(400, 400);
    list.show();
    QCoreApplication::processEvents();
    for (auto _ : bench_state) {
        QStringList lines;
        lines.reserve(static_cast<qsizetype>(rows.size()));
        for (const midi::Row& row : rows) {
            const std::string_view text = midi::displayText(row);
            lines.push_back(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        }
        list.clear();
        list.addItems(lines);
        list.setCurrentRow(0);
        QCoreApplication::processEvents();
        list.repaint();
    }
}

struct Card {
    std::string root;
    Editor* editor = nullptr;
};

Card& card() {
    static Card made = [] {
        Card result;
        result.root = (workFolder() / "card" / "syx").string();
        bench::makeCard(result.root, bench::LARGE_CARD_FANS, CARD_FILES);
        result.editor = newEditor(result.root);
        // A person's view: the top-level folders open, a file deep down selected.
        QTreeView* view = result.editor->treeView();
        auto* model = view->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            view->setExpanded(model->index(row, 0), true);
        }
        view->setCurrentIndex(model->index(0, 0, model->index(0, 0)));
        result.editor->repaint();
        return result;
    }();
    return made;
}

void BM_ReloadTree(benchmark::State& bench_state) {
    Card& fixture = card();
    for (auto _ : bench_state) {
        tree::reloadTree(*fixture.editor->context);
        fixture.editor->repaint();
    }
    bench_state.counters["nodes"] = static_cast<double>(fixture.editor->state.treedata.size());
}

// The baseline: a bare recursive listing that asks every entry's type, following links.
void BM_ListCard(benchmark::State& bench_state) {
    const Card& fixture = card();
    std::size_t entries = 0;
    std::size_t folders = 0;
    for (auto _ : bench_state) {
        entries = 0;
        folders = 0;
        for (const auto& entry : fs::recursive_directory_iterator(fixture.root)) {
            ++entries;
            folders += entry.is_directory() ? 1U : 0U;
        }
        benchmark::DoNotOptimize(folders);
    }
    bench_state.counters["entries"] = static_cast<double>(entries);
}

// The card's command files as Find in Card and Transform Files take them on the root: under it
// in a tree filled from the card.
const std::vector<core::TreeKey>& cardCommandFiles() {
    static const std::vector<core::TreeKey> files = [] {
        const core::TreeKey root(card().root);
        core::TreeData tree;
        core::addFilesInFolder(tree, core::TreeKey(), root);
        return core::commandFilesUnder(tree, root);
    }();
    return files;
}

// The card's files hold no Program Change: every row is looked at and none is handed on.
void BM_FindInCard(benchmark::State& bench_state) {
    const auto& files = cardCommandFiles();
    const core::CardQuery query{
        core::RowKind::ProgramChange, std::nullopt, core::ValueRange{33, 33}, std::nullopt, {}};
    std::size_t hits = 0;
    for (auto _ : bench_state) {
        hits = 0;
        core::CardProgress progress;
        const auto summary = core::searchFiles(
            files, query, [&hits](const core::CardHit&) { ++hits; }, progress, {});
        benchmark::DoNotOptimize(summary);
    }
    bench_state.counters["files"] = static_cast<double>(files.size());
    bench_state.counters["hits"] = static_cast<double>(hits);
}

// The baseline: every one of those files read whole, and nothing more.
void BM_ReadCardFiles(benchmark::State& bench_state) {
    const auto& files = cardCommandFiles();
    for (auto _ : bench_state) {
        for (const auto& file : files) {
            benchmark::DoNotOptimize(core::readWholeFile(file));
        }
    }
    bench_state.counters["files"] = static_cast<double>(files.size());
}

// Channel 1 to 2 and back on alternate iterations, so that every one finds rows to change: the
// card's command files all hold the same 16 messages, two of them Note Ons on channel 1 and none
// on channel 2.
void BM_TransformFiles(benchmark::State& bench_state) {
    const auto& files = cardCommandFiles();
    // Which way the card's files stand outlives the call: the library calls again with more
    // iterations after a short first run.
    static bool back = false;
    std::size_t changed = 0;
    for (auto _ : bench_state) {
        const midi::RowTransform transform{midi::ChannelMove{back ? 1 : 0, back ? 0 : 1}, 0, {}};
        back = !back;
        core::CardProgress progress;
        const auto plan = core::planFileTransform(files, transform, progress, {});
        const auto result = core::transformFiles(plan.files, transform, progress, {});
        if (result.error || !result.left_out.empty() || result.done.empty()) {
            bench_state.SkipWithError("the transform changed no file, or failed");
            break;
        }
        changed = result.done.size();
    }
    bench_state.counters["files"] = static_cast<double>(files.size());
    bench_state.counters["changed"] = static_cast<double>(changed);
}

// The baseline: every one of those files read and replaced with its own bytes through the same
// durable writer, the least a change to each of them costs.
void BM_ReplaceCardFiles(benchmark::State& bench_state) {
    const auto& files = cardCommandFiles();
    for (auto _ : bench_state) {
        for (const auto& file : files) {
            auto read = core::readWholeFile(file);
            if (const auto* bytes = std::get_if<core::FileBytes>(&read);
                bytes == nullptr || core::replaceFile(file, *bytes)) {
                bench_state.SkipWithError("a file could not be read or replaced");
                return;
            }
        }
    }
    bench_state.counters["files"] = static_cast<double>(files.size());
}

struct SaveFixture {
    Editor* editor = nullptr;
    std::string target;
    std::vector<std::uint8_t> bytes;
};

SaveFixture& saveFixture() {
    static SaveFixture made = [] {
        SaveFixture result;
        const fs::path root = workFolder() / "save-card";
        fs::create_directories(root);
        result.target = (root / "long.srq").string();
        fs::copy_file(commandFile(), result.target, fs::copy_options::overwrite_existing);
        result.editor = newEditor(root.string());
        auto& state = result.editor->state;
        state.listbox_data = readRows(result.target);
        state.selected_type = {std::string(core::FILE)};
        state.selected_path = core::TreeKey(result.target);
        result.bytes = midi::encodeRows(state.listbox_data);
        return result;
    }();
    return made;
}

void BM_SaveFile(benchmark::State& bench_state) {
    SaveFixture& fixture = saveFixture();
    const core::Event event{"Save File", {}, {}};
    for (auto _ : bench_state) {
        app::saveFile(*fixture.editor->context, event);
    }
    bench_state.SetBytesProcessed(static_cast<std::int64_t>(fixture.bytes.size()) *
                                  bench_state.iterations());
}

// The baseline: the same number of bytes in one call through the same atomic path.
void BM_SaveBytesOnce(benchmark::State& bench_state) {
    SaveFixture& fixture = saveFixture();
    for (auto _ : bench_state) {
        benchmark::DoNotOptimize(core::replaceFile(fixture.target, fixture.bytes));
    }
    bench_state.SetBytesProcessed(static_cast<std::int64_t>(fixture.bytes.size()) *
                                  bench_state.iterations());
}

void registerAll() {
    using benchmark::RegisterBenchmark;
    const auto ms = benchmark::kMillisecond;
    RegisterBenchmark("Read/1000000", BM_Read, MILLION)->Unit(ms);
    RegisterBenchmark("Memory", BM_Memory)->Iterations(1)->Unit(ms);
    const std::pair<Command, const char*> commands[] = {
        {Command::Delete, "Delete"}, {Command::Move, "Move"},         {Command::Copy, "Copy"},
        {Command::Edit, "Edit"},     {Command::UndoRedo, "UndoRedo"}, {Command::Drop, "Drop"}};
    const std::pair<Where, const char*> places[] = {
        {Where::First, "first"}, {Where::Middle, "middle"}, {Where::Last, "last"}};
    for (const auto& [command, name] : commands) {
        for (const auto& [where, place] : places) {
            RegisterBenchmark((std::string("Refresh/") + name + "/" + place).c_str(), BM_RowCommand,
                              command, where, MILLION)
                ->Unit(ms)
                ->MinTime(0.3);
        }
    }
    RegisterBenchmark("RefillListWidget/1000000", BM_RefillListWidget)->Unit(ms)->Iterations(3);
    RegisterBenchmark("TransformRows/1000000", BM_TransformRows)->Unit(ms)->MinTime(1.0);
    RegisterBenchmark("TransformPass/1000000", BM_TransformPass)->Unit(ms)->MinTime(1.0);
    RegisterBenchmark("TransformUndoStep/1000000", BM_TransformUndoStep)->Unit(ms);
    RegisterBenchmark("DeleteAllRows/1000000", BM_DeleteAllRows)->Unit(ms)->MinTime(1.0);
    RegisterBenchmark("UndoDeleteAllRows/1000000", BM_UndoDeleteAllRows)->Unit(ms)->MinTime(1.0);
    RegisterBenchmark("ReadCopied/100000", BM_ReadFile, &copiedRowsFile)->Unit(ms)->MinTime(1.0);
    RegisterBenchmark("CopyRows/100000", BM_CopyRows)->Unit(ms)->MinTime(1.0);
    RegisterBenchmark("PasteRows/100000", BM_PasteRows, false)->Unit(ms)->MinTime(1.0);
    RegisterBenchmark("PasteRowsText/100000", BM_PasteRows, true)->Unit(ms)->MinTime(1.0);
    RegisterBenchmark("ReloadTree/10000", BM_ReloadTree)->Unit(ms);
    RegisterBenchmark("ListCard/10000", BM_ListCard)->Unit(ms);
    RegisterBenchmark("FindInCard/10000", BM_FindInCard)->Unit(ms)->MinTime(1.0);
    RegisterBenchmark("ReadCardFiles/10000", BM_ReadCardFiles)->Unit(ms)->MinTime(1.0);
    RegisterBenchmark("TransformFiles/10000", BM_TransformFiles)->Unit(ms)->MinTime(2.0);
    RegisterBenchmark("ReplaceCardFiles/10000", BM_ReplaceCardFiles)->Unit(ms)->MinTime(2.0);
    RegisterBenchmark("SaveFile/1000000", BM_SaveFile)->Unit(ms)->MinTime(1.0);
    RegisterBenchmark("SaveBytesOnce/1000000", BM_SaveBytesOnce)->Unit(ms)->MinTime(1.0);
    for (const std::size_t messages : {1'000UL, 10'000UL, 100'000UL, 1'000'000UL}) {
        const std::string count = std::to_string(messages);
        RegisterBenchmark(("Growth/Read/" + count).c_str(), BM_Read, messages)
            ->Unit(benchmark::kMicrosecond);
        RegisterBenchmark(("Growth/Refresh/" + count).c_str(), BM_RowCommand, Command::Copy,
                          Where::Middle, messages)
            ->Unit(benchmark::kMicrosecond)
            ->MinTime(0.2);
    }
}

} // namespace

int main(int argc, char** argv) {
    // The window is drawn off screen: the figures need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    registerAll();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    all_editors.clear();
    std::error_code ignored;
    fs::remove_all(workFolder(), ignored);
    return 0;
}
