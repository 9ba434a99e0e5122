#include "app/dispatch.hpp"
#include "core/events.hpp"
#include "midi_test_support.hpp"
#include "temp_card.hpp"
#include "ui/commands.hpp"
#include "ui/icons.hpp"
#include "ui/list_model.hpp"
#include "ui/main_window.hpp"
#include "ui/path_text.hpp"
#include "ui/qt_popups.hpp"
#include "ui/tree_model.hpp"

#include <QAbstractItemModelTester>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QUrl>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

// Failed checks print texts as text. Global, where lookup by argument finds it; static, so that
// other test files of this program may have their own.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

using namespace std::string_literals;

core::TreeKey treeKey(std::string_view text) {
    return core::TreeKey(text);
}

// A small card: a folder after a file inside a folder, an empty folder, and a file whose name
// is not valid UTF-8. With extra_first, a folder listed before all of them moves every other
// node to another place in the node table, as a rebuild after New Folder does.
core::TreeData sampleTree(bool extra_first = false, bool with_set = true) {
    core::TreeData tree;
    if (extra_first) {
        tree.insert(treeKey(""), treeKey("/card/Aaa"), "Aaa", core::DIR);
    }
    tree.insert(treeKey(""), treeKey("/card/Songs"), "Songs", core::DIR);
    tree.insert(treeKey("/card/Songs"), treeKey("/card/Songs/intro.srq"), "intro.srq", core::FILE);
    tree.insert(treeKey("/card/Songs"), treeKey("/card/Songs/Live"), "Live", core::DIR);
    if (with_set) {
        tree.insert(treeKey("/card/Songs/Live"), treeKey("/card/Songs/Live/set.srq"), "set.srq",
                    core::FILE);
    }
    tree.insert(treeKey(""), treeKey("/card/Empty"), "Empty", core::DIR);
    tree.insert(treeKey(""), treeKey("/card/b\xff.srq"), "b\xff.srq", core::FILE);
    return tree;
}

midi::RowList sampleRows(int count) {
    midi::RowList rows;
    for (int i = 0; i < count; ++i) {
        if (i % 3 == 2) {
            rows.emplace_back(midi::MarkerRow{midi::Marker::Clock});
        } else {
            rows.emplace_back(midi::makeCommandRow("NoteOn:" + std::to_string(60 + i),
                                                   midi::NOTE_ON, 60 + i, 100, 0));
        }
    }
    return rows;
}

// Fails the running test for every complaint of a QAbstractItemModelTester, which reports
// them as warnings in its own category.
class ModelTesterComplaints {
public:
    ModelTesterComplaints() { previous_ = qInstallMessageHandler(&ModelTesterComplaints::handle); }
    ~ModelTesterComplaints() { qInstallMessageHandler(previous_); }
    ModelTesterComplaints(const ModelTesterComplaints&) = delete;
    ModelTesterComplaints& operator=(const ModelTesterComplaints&) = delete;

private:
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (context.category != nullptr && std::string_view(context.category) == "qt.modeltest" &&
            type >= QtWarningMsg) {
            ADD_FAILURE() << "model tester: " << text.toStdString();
            return;
        }
        previous_(type, context, text);
    }
    static inline QtMessageHandler previous_ = nullptr;
};

// Widget tests end with every window they opened gone.
class WidgetTest : public testing::Test {
protected:
    void TearDown() override {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QWidget* widget : QApplication::topLevelWidgets()) {
            EXPECT_FALSE(widget->isVisible()) << "left open: " << widget->metaObject()->className()
                                              << " " << widget->windowTitle().toStdString();
        }
    }
};

// A main window over a tree and a row list, with the events it raised.
struct Window {
    explicit Window(const core::TreeData* tree = nullptr, const midi::RowList* rows = nullptr)
        : window(core::TreeKey("/card"), tree, rows) {
        window.setEventHandler([this](const std::string& key) {
            events.push_back(key);
            drops.push_back(window.eventFor(key).drop);
        });
    }

    template <class T> T* find(const char* name) {
        return window.findChild<T*>(QString::fromUtf8(name));
    }
    QTreeView* tree() { return find<QTreeView>("_TREE_"); }
    QListView* list() { return find<QListView>("_LIST_"); }
    ui::TreeModel* treeModel() { return qobject_cast<ui::TreeModel*>(tree()->model()); }

    void show() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void click(QAbstractItemView* view, const QModelIndex& index) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }

    ui::MainWindow window;
    std::vector<std::string> events;
    std::vector<core::Drop> drops; // what each event carried
};

struct IconCase {
    std::string name;
    const QImage& (*icon)();
    // The colour of the icon's middle, where the folder's body or the page lies.
    bool (*looks_right)(QColor middle);
};

const IconCase ICON_CASES[] = {
    {"folder_icon_is_yellow", &ui::folderIcon,
     [](QColor c) { return c.red() > 200 && c.green() > 150 && c.blue() < 120; }},
    {"file_icon_is_pale_blue_white", &ui::fileIcon,
     [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() >= c.red(); }},
};

class Icons : public testing::TestWithParam<IconCase> {};

TEST_P(Icons, DecodeTo16By16WithAlphaAndTheirColour) {
    const QImage& icon = GetParam().icon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.size(), QSize(16, 16));
    EXPECT_TRUE(icon.hasAlphaChannel());
    EXPECT_EQ(icon.pixelColor(0, 0).alpha(), 0) << "the corner is see-through";
    EXPECT_TRUE(GetParam().looks_right(icon.pixelColor(8, 12)))
        << icon.pixelColor(8, 12).name().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Drawn, Icons, testing::ValuesIn(ICON_CASES), caseName<IconCase>);

TEST(RowListModel, ShowsEachRowsTextAndFollowsTheListOnRefresh) {
    const ModelTesterComplaints complaints;
    midi::RowList rows = sampleRows(3);
    ui::RowListModel model(&rows);
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);

    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0).data().toString(), QStringLiteral("NoteOn:60"));
    EXPECT_EQ(model.index(2).data().toString(), QStringLiteral("Clock"));
    EXPECT_FALSE(model.index(0).data(Qt::DecorationRole).isValid());

    rows.emplace_back(midi::makeCommandRow("Pitch\xc3\xa9", midi::PITCH_BEND, 0, 64, 1));
    model.refresh();
    ASSERT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.index(3).data().toString(), QStringLiteral("Pitch\u00e9"));

    rows.clear();
    model.refresh();
    EXPECT_EQ(model.rowCount(), 0);
}

struct TreeNodeCase {
    std::string name;
    std::string key;
    std::string parent_key; // empty at the top level
    int row;
    QString text;
    bool folder;
};

const TreeNodeCase TREE_NODE_CASES[] = {
    {"top_level_folder", "/card/Songs", "", 0, QStringLiteral("Songs"), true},
    {"file_in_folder", "/card/Songs/intro.srq", "/card/Songs", 0, QStringLiteral("intro.srq"),
     false},
    {"folder_after_file", "/card/Songs/Live", "/card/Songs", 1, QStringLiteral("Live"), true},
    {"file_two_deep", "/card/Songs/Live/set.srq", "/card/Songs/Live", 0, QStringLiteral("set.srq"),
     false},
    {"empty_folder", "/card/Empty", "", 1, QStringLiteral("Empty"), true},
    // Shown with a replacement character; the key keeps the byte.
    {"name_not_utf8", "/card/b\xff.srq", "", 2, QStringLiteral("b\ufffd.srq"), false},
};

class TreeModelNodes : public testing::TestWithParam<TreeNodeCase> {};

TEST_P(TreeModelNodes, FoundByKeyWithItsPlaceTextIconAndExactKey) {
    const TreeNodeCase& node = GetParam();
    const core::TreeData tree = sampleTree();
    const ui::TreeModel model(&tree);

    const QModelIndex index = model.indexForKey(treeKey(node.key));
    ASSERT_TRUE(index.isValid());
    EXPECT_EQ(index.row(), node.row);
    EXPECT_EQ(index.parent(), model.indexForKey(treeKey(node.parent_key)));
    EXPECT_EQ(model.index(node.row, 0, index.parent()), index);
    EXPECT_EQ(index.data().toString(), node.text);
    EXPECT_EQ(index.data(ui::TreeModel::KeyRole).toByteArray().toStdString(), node.key);
    const QImage icon = qvariant_cast<QImage>(index.data(Qt::DecorationRole));
    EXPECT_EQ(icon, node.folder ? ui::folderIcon() : ui::fileIcon());
}

INSTANTIATE_TEST_SUITE_P(SampleTree, TreeModelNodes, testing::ValuesIn(TREE_NODE_CASES),
                         caseName<TreeNodeCase>);

TEST(TreeModel, PassesTheModelTesterAcrossReplacedTrees) {
    const ModelTesterComplaints complaints;
    core::TreeData tree = sampleTree();
    ui::TreeModel model(&tree);
    QAbstractItemModelTester tester(&model,
                                    QAbstractItemModelTester::FailureReportingMode::Warning);

    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_FALSE(model.indexForKey(treeKey("")).isValid()) << "the root is never a row";
    EXPECT_FALSE(model.indexForKey(treeKey("/card/Gone")).isValid());

    // The app replaces the value behind the same pointer, then asks for a reset.
    tree = sampleTree(true);
    model.setTree(&tree);
    EXPECT_EQ(model.rowCount(), 4);
    EXPECT_EQ(model.indexForKey(treeKey("/card/Songs")).row(), 1);

    const core::TreeData empty;
    model.setTree(&empty);
    EXPECT_EQ(model.rowCount(), 0);
    model.setTree(nullptr);
    EXPECT_EQ(model.rowCount(), 0);
}

// A dump's tooltip says what it holds, read from the file as it now stands; nothing else has one.
struct DumpTooltipCase {
    std::string name;
    std::string file; // in the card's Patches folder
    Bytes bytes;
    const char* tooltip; // nullptr: none
};

const DumpTooltipCase DUMP_TOOLTIP_CASES[] = {
    {"three_messages",
     "bank.syx",
     {0xF0, 0x43, 0x10, 0x4C, 0xF7, 0xF0, 0x43, 0x01, 0xF7, 0xF0, 0x41, 0xF7},
     "3 system exclusive messages, 12 bytes, manufacturer 43"},
    {"one_message_three_byte_id",
     "one.SYX",
     {0xF0, 0x00, 0x20, 0x33, 0x01, 0xF7},
     "1 system exclusive message, 6 bytes, manufacturer 00 20 33"},
    {"bytes_outside_messages",
     "stray.syx",
     {0x00, 0xF0, 0x7E, 0x00, 0xF7, 0x90, 0x3C, 0x64},
     "1 system exclusive message, 4 bytes, manufacturer 7E, and 4 bytes outside them"},
    {"first_message_without_id",
     "short.syx",
     {0xF0, 0xF7, 0xF0, 0x43, 0xF7},
     "2 system exclusive messages, 5 bytes"},
    {"no_message", "notes.syx", {0x90, 0x3C, 0x64}, "No system exclusive message"},
    {"command_file_holding_one", "song.srq", {0xF0, 0x43, 0x10, 0xF7}, nullptr},
};

class DumpTooltip : public testing::TestWithParam<DumpTooltipCase> {};

TEST_P(DumpTooltip, SaysWhatTheFileHoldsNow) {
    TempCard card;
    card.file("Patches/" + GetParam().file, {0xF0, 0x01, 0xF7});
    core::TreeData tree;
    core::addFilesInFolder(tree, {}, card.rootKey());
    const ui::TreeModel model(&tree);
    const QModelIndex index = model.indexForKey(card.key("Patches/" + GetParam().file));
    ASSERT_TRUE(index.isValid());
    // Written after the tree was listed: the tooltip reads the file when it is asked for.
    card.file("Patches/" + GetParam().file, GetParam().bytes);
    const QVariant tooltip = index.data(Qt::ToolTipRole);
    if (GetParam().tooltip == nullptr) {
        EXPECT_FALSE(tooltip.isValid()) << tooltip.toString().toStdString();
    } else {
        EXPECT_EQ(tooltip.toString().toStdString(), GetParam().tooltip);
    }
}

INSTANTIATE_TEST_SUITE_P(Files, DumpTooltip, testing::ValuesIn(DUMP_TOOLTIP_CASES),
                         caseName<DumpTooltipCase>);

// A folder, a named pipe (which a read would wait on for good) and a file gone since the tree
// was listed have no tooltip, whatever their names.
TEST(DumpTooltips, NothingButARegularFileIsRead) {
    TempCard card;
    card.folder("folder.syx");
    card.file("gone.syx", {0xF0, 0x43, 0xF7});
    std::vector<std::string> names = {"folder.syx", "gone.syx"};
#ifndef _WIN32
    ASSERT_EQ(::mkfifo(card.path("pipe.syx").c_str(), 0600), 0);
    names.emplace_back("pipe.syx");
#endif
    core::TreeData tree;
    core::addFilesInFolder(tree, {}, card.rootKey());
    std::filesystem::remove(card.path("gone.syx"));
    const ui::TreeModel model(&tree);
    for (const std::string& name : names) {
        const QModelIndex index = model.indexForKey(card.key(name));
        ASSERT_TRUE(index.isValid()) << name;
        EXPECT_FALSE(index.data(Qt::ToolTipRole).isValid()) << name;
    }
}

// ---- drops, which the models report and never carry out

std::vector<std::string> text(const std::vector<core::Drop>& drops) {
    std::vector<std::string> lines;
    for (const core::Drop& drop : drops) {
        std::string line = std::to_string(drop.row) + ">" + std::to_string(drop.target_row);
        if (!drop.dragged_key.empty()) {
            line += " " + drop.dragged_key;
        }
        for (const std::string& path : drop.paths) {
            line += " " + path;
        }
        lines.push_back(line + " onto '" + drop.target_key + "'");
    }
    return lines;
}

struct RowDropCase {
    std::string name;
    int dragged; // -1: plain text, not a row
    Qt::DropAction action;
    int row;  // between rows: the row it goes before, as Qt gives it; -1 for none
    int onto; // onto a row; -1 for none
    std::vector<std::string> raised; // the drop reported, see text()
};

// Five rows.
const RowDropCase ROW_DROP_CASES[] = {
    {"onto_the_third_row", 0, Qt::MoveAction, -1, 2, {"0>2 onto ''"}},
    {"onto_the_first_row", 4, Qt::MoveAction, -1, 0, {"4>0 onto ''"}},
    {"between_rows_below_it", 0, Qt::MoveAction, 3, -1, {"0>2 onto ''"}},
    {"between_rows_above_it", 3, Qt::MoveAction, 1, -1, {"3>1 onto ''"}},
    {"below_the_last_row", 1, Qt::MoveAction, -1, -1, {"1>4 onto ''"}},
    {"just_below_itself", 1, Qt::MoveAction, 2, -1, {}},
    {"onto_itself", 2, Qt::MoveAction, -1, 2, {}},
    {"as_a_copy", 0, Qt::CopyAction, -1, 2, {}},
    {"not_a_row", -1, Qt::MoveAction, -1, 2, {}},
};

class RowListModelDrops : public testing::TestWithParam<RowDropCase> {};

TEST_P(RowListModelDrops, ReportTheMoveRowTargetAndLeaveTheRows) {
    const RowDropCase& drop = GetParam();
    const midi::RowList rows = sampleRows(5);
    ui::RowListModel model(&rows);
    std::vector<core::Drop> raised;
    QObject::connect(&model, &ui::RowListModel::rowDropped,
                     [&raised](const core::Drop& dropped) { raised.push_back(dropped); });
    std::unique_ptr<QMimeData> data;
    if (drop.dragged >= 0) {
        data.reset(model.mimeData({model.index(drop.dragged)}));
    } else {
        data = std::make_unique<QMimeData>();
        data->setText(QStringLiteral("1"));
    }
    ASSERT_NE(data, nullptr);
    const QModelIndex onto = drop.onto >= 0 ? model.index(drop.onto) : QModelIndex();

    EXPECT_EQ(model.canDropMimeData(data.get(), drop.action, drop.row, 0, onto),
              !drop.raised.empty());
    EXPECT_EQ(model.dropMimeData(data.get(), drop.action, drop.row, 0, onto), !drop.raised.empty());
    EXPECT_EQ(text(raised), drop.raised);
    EXPECT_EQ(rows, sampleRows(5));
}

INSTANTIATE_TEST_SUITE_P(Drops, RowListModelDrops, testing::ValuesIn(ROW_DROP_CASES),
                         caseName<RowDropCase>);

TEST(RowListModel, EveryRowDragsAndTakesDropsAsDoesTheSpaceBelow) {
    const midi::RowList rows = sampleRows(3);
    const ui::RowListModel model(&rows);
    for (int row = 0; row < 3; ++row) {
        EXPECT_TRUE(
            model.flags(model.index(row)).testFlags(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled));
    }
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsDropEnabled);
    EXPECT_EQ(model.mimeData({}), nullptr);
}

struct TreeDropCase {
    std::string name;
    std::string dragged_key;       // a node put in the drag by the model, if any
    std::vector<std::string> urls; // otherwise these, as another program gives them
    Qt::DropAction action;
    std::string onto;   // the node under the pointer; "" for the empty space
    int between = -1;   // dropped before this row of onto's children instead
    std::string signal; // "file", "files" or "" for none
    std::vector<std::string> raised;
};

#ifdef Q_OS_WIN
// Windows names are text: a byte of an address that is no UTF-8 arrives as the replacement
// character, as no file's name on Windows can hold it.
const std::string DROPPED_NOT_UTF8 = "/home/me/b\xEF\xBF\xBD.srq";
#else
const std::string DROPPED_NOT_UTF8 = "/home/me/b\xff.srq";
#endif

const TreeDropCase TREE_DROP_CASES[] = {
    {"file_onto_a_folder",
     "/card/Songs/intro.srq",
     {},
     Qt::MoveAction,
     "/card/Empty",
     -1,
     "file",
     {"0>0 /card/Songs/intro.srq onto '/card/Empty'"}},
    {"file_onto_a_file",
     "/card/Songs/intro.srq",
     {},
     Qt::MoveAction,
     "/card/b\xff.srq",
     -1,
     "file",
     {"0>0 /card/Songs/intro.srq onto '/card/b\xff.srq'"}},
    {"file_onto_the_empty_space",
     "/card/b\xff.srq",
     {},
     Qt::MoveAction,
     "",
     -1,
     "file",
     {"0>0 /card/b\xff.srq onto ''"}},
    {"file_between_the_nodes_of_a_folder",
     "/card/b\xff.srq",
     {},
     Qt::MoveAction,
     "/card/Songs",
     1,
     "file",
     {"0>0 /card/b\xff.srq onto '/card/Songs'"}},
    {"file_as_a_copy", "/card/Songs/intro.srq", {}, Qt::CopyAction, "/card/Empty", -1, "", {}},
    {"files_from_another_program",
     "",
     {"file:///home/me/a.srq", "file:///home/me/b%FF.srq", "file://localhost/home/me/c%20d.srq",
      "https://example.com/e.srq"},
     Qt::CopyAction,
     "/card/Songs",
     -1,
     "files",
     {"0>0 /home/me/a.srq " + DROPPED_NOT_UTF8 +
      " /home/me/c d.srq https://example.com/e.srq onto '/card/Songs'"}},
    {"files_from_another_program_onto_the_empty_space",
     "",
     {"file:///home/me/a.srq"},
     Qt::CopyAction,
     "",
     -1,
     "files",
     {"0>0 /home/me/a.srq onto ''"}},
    {"files_from_another_program_as_a_move", "", {"file:///a.srq"}, Qt::MoveAction, "", -1, "", {}},
    {"nothing_the_tree_takes", "", {}, Qt::CopyAction, "/card/Songs", -1, "", {}},
};

class TreeModelDrops : public testing::TestWithParam<TreeDropCase> {};

TEST_P(TreeModelDrops, ReportTheFileOrFilesAndTheNodeAndChangeNothing) {
    const TreeDropCase& drop = GetParam();
    const core::TreeData tree = sampleTree();
    ui::TreeModel model(&tree);
    std::vector<std::string> raised;
    QObject::connect(&model, &ui::TreeModel::fileDropped, [&raised](const core::Drop& dropped) {
        raised.push_back("file " + text({dropped}).front());
    });
    QObject::connect(&model, &ui::TreeModel::filesDropped, [&raised](const core::Drop& dropped) {
        raised.push_back("files " + text({dropped}).front());
    });
    std::unique_ptr<QMimeData> data;
    if (!drop.dragged_key.empty()) {
        data.reset(model.mimeData({model.indexForKey(treeKey(drop.dragged_key))}));
        ASSERT_NE(data, nullptr);
    } else {
        data = std::make_unique<QMimeData>();
        QList<QUrl> urls;
        for (const std::string& url : drop.urls) {
            urls.push_back(QUrl::fromEncoded(QByteArray::fromStdString(url)));
        }
        data->setUrls(urls);
        data->setText(QStringLiteral("text as well"));
    }
    const QModelIndex onto = model.indexForKey(treeKey(drop.onto));
    const int row = drop.between;
    const bool taken = !drop.signal.empty();

    EXPECT_EQ(model.canDropMimeData(data.get(), drop.action, row, 0, onto), taken);
    EXPECT_EQ(model.dropMimeData(data.get(), drop.action, row, 0, onto), taken);
    std::vector<std::string> expected;
    for (const std::string& line : drop.raised) {
        expected.push_back(drop.signal + " " + line);
    }
    EXPECT_EQ(raised, expected);
}

INSTANTIATE_TEST_SUITE_P(Drops, TreeModelDrops, testing::ValuesIn(TREE_DROP_CASES),
                         caseName<TreeDropCase>);

TEST(TreeModel, OnlyFilesDragAndEveryNodeAndTheEmptySpaceTakeDrops) {
    const core::TreeData tree = sampleTree();
    const ui::TreeModel model(&tree);
    for (const char* folder : {"/card/Songs", "/card/Empty"}) {
        const QModelIndex index = model.indexForKey(treeKey(folder));
        EXPECT_FALSE(model.flags(index).testFlag(Qt::ItemIsDragEnabled)) << folder;
        EXPECT_TRUE(model.flags(index).testFlag(Qt::ItemIsDropEnabled)) << folder;
        EXPECT_EQ(model.mimeData({index}), nullptr) << folder;
    }
    const QModelIndex file = model.indexForKey(treeKey("/card/Songs/intro.srq"));
    EXPECT_TRUE(model.flags(file).testFlags(Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled));
    EXPECT_EQ(model.flags(QModelIndex()), Qt::ItemIsDropEnabled);
}

struct ButtonCase {
    const char* caption;
    const char* key;
    const char* group; // caption of the framed group, or nullptr for the bottom row
};

// In the order the window shows them, top to bottom in each group.
const ButtonCase BUTTONS[] = {
    {"New Folder", "_NewFolder_", "File & Folder"},
    {"New File", "_NewFile_", "File & Folder"},
    {"Rename", "_RenameFile_", "File & Folder"},
    {"Move", "_MoveFile_", "File & Folder"},
    {"Copy", "_CopyFile_", "File & Folder"},
    {"Delete", "_DeleteFile_", "File & Folder"},
    {"Edit", "_EditRow_", "Row"},
    {"New", "_NewRow_", "Row"},
    {"Move", "_MoveRow_", "Row"},
    {"Copy", "_CopyRow_", "Row"},
    {"Delete", "_DeleteRow_", "Row"},
    {"Quit", "Quit", nullptr},
    {"Save File", "Save File", nullptr},
};

// A caption as it shows: "&&" is one "&", a single "&" only marks the shortcut letter.
QString shownText(const QString& caption) {
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
        }
        shown += caption[i];
    }
    return shown;
}

using MainWindow = WidgetTest;

// Qt's offscreen platform of Windows lays the window out in a default font of its own, not the
// desktop's: sizes in characters are checked on Linux and seen in the Windows screenshots.
#ifdef Q_OS_WIN
#define SKIP_SIZES_UNDER_OFFSCREEN_WINDOWS()                                                       \
    GTEST_SKIP() << "sizes in characters: the offscreen platform of Windows has a font of its own"
#else
#define SKIP_SIZES_UNDER_OFFSCREEN_WINDOWS() static_cast<void>(0)
#endif

// A button's tooltip names every key the command table gives its command, or a step of it, and
// none where the table gives none: a button, its menu item and its keys cannot disagree.
TEST_F(MainWindow, EveryButtonsTooltipNamesTheKeysOfItsCommandInTheTable) {
    const core::TreeData tree = sampleTree();
    const midi::RowList rows;
    Window w(&tree, &rows);
    for (const ui::Command& entry : ui::COMMANDS) {
        if (entry.buttons == ui::Buttons::None) {
            continue;
        }
        SCOPED_TRACE(entry.event);
        auto* button = w.find<QPushButton>(std::string(entry.event).c_str());
        ASSERT_NE(button, nullptr);
        const QString tooltip = button->toolTip();
        bool any = false;
        for (const ui::Command& command : ui::COMMANDS) {
            if (command.event != entry.event && command.step_of != entry.event) {
                continue;
            }
            for (const std::string_view key : command.keys) {
                if (!key.empty()) {
                    any = true;
                    EXPECT_TRUE(tooltip.contains(
                        QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size()))))
                        << tooltip.toStdString() << " lacks " << key;
                }
            }
        }
        EXPECT_EQ(tooltip.contains(u'('), any) << tooltip.toStdString();
    }
    EXPECT_EQ(w.find<QPushButton>("_EditRow_")->toolTip(),
              QStringLiteral("Select a row, then click button (Return, Enter or F2 in the list)"));
    EXPECT_EQ(w.find<QPushButton>("_MoveRow_")->toolTip(),
              QStringLiteral("Select a row, then click button (Ctrl+Up and Ctrl+Down move by one "
                             "in the list)"));
}

TEST_F(MainWindow, HasEveryWidgetWithItsCaptionKeyAndTooltipInPlace) {
    SKIP_SIZES_UNDER_OFFSCREEN_WINDOWS();
    const core::TreeData tree = sampleTree();
    const midi::RowList rows;
    Window w(&tree, &rows);
    w.show();

    EXPECT_EQ(w.window.windowTitle(), QStringLiteral("Editor for Sorvane SDcard files"));
    auto* title = w.find<QLabel>("_Title_");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("/card"));

    const QGroupBox* previous_group = nullptr;
    const QPushButton* previous = nullptr;
    for (const ButtonCase& entry : BUTTONS) {
        SCOPED_TRACE(entry.key);
        auto* button = w.find<QPushButton>(entry.key);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(shownText(button->text()), QString::fromUtf8(entry.caption));
        auto* group = qobject_cast<const QGroupBox*>(button->parentWidget());
        if (entry.group == nullptr) {
            EXPECT_EQ(group, nullptr);
            continue;
        }
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(shownText(group->title()), QString::fromUtf8(entry.group));
        if (group == previous_group) {
            EXPECT_GT(button->y(), previous->y()) << "each button on a row of its own, in order";
        }
        previous_group = group;
        previous = button;
    }

    auto* file_group = w.find<QPushButton>("_NewFolder_")->parentWidget();
    auto* row_group = w.find<QPushButton>("_EditRow_")->parentWidget();
    EXPECT_EQ(file_group->toolTip(), QStringLiteral("Select a file or folder, then click button"));
    EXPECT_EQ(row_group->toolTip(), QStringLiteral("Select a row, then click button"));

    auto* spacer = w.find<QLabel>("bottomSpacer");
    ASSERT_NE(spacer, nullptr);
    EXPECT_EQ(spacer->text(), QString(126, QLatin1Char(' ')));

    QTreeView* tree_view = w.tree();
    QListView* list_view = w.list();
    ASSERT_NE(tree_view, nullptr);
    ASSERT_NE(list_view, nullptr);
    EXPECT_TRUE(tree_view->isHeaderHidden());
    EXPECT_EQ(tree_view->model()->columnCount(), 1);
    EXPECT_EQ(tree_view->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(list_view->uniformItemSizes());
    EXPECT_EQ(list_view->model()->rowCount(), 0);
    for (const char* key : {"/card/Songs", "/card/Songs/Live", "/card/Empty"}) {
        EXPECT_FALSE(tree_view->isExpanded(w.treeModel()->indexForKey(treeKey(key)))) << key;
    }

    // Sized in characters and lines, give or take the frame and the scroll bar.
    const int char_width = list_view->fontMetrics().averageCharWidth();
    const int line = list_view->fontMetrics().height();
    EXPECT_GE(tree_view->width(), 30 * char_width);
    EXPECT_LT(tree_view->width(), 36 * char_width);
    EXPECT_GE(tree_view->height(), 20 * line);
    EXPECT_GE(list_view->width(), 54 * char_width);
    EXPECT_LT(list_view->width(), 60 * char_width);
    EXPECT_GE(list_view->height(), 20 * line);

    // Three rows top to bottom; row 2 and row 3 left to right.
    auto* quit = w.find<QPushButton>("Quit");
    auto* save = w.find<QPushButton>("Save File");
    const auto left = [&w](const QWidget* widget) {
        return widget->mapTo(&w.window, QPoint(0, 0)).x();
    };
    EXPECT_LT(title->geometry().bottom(), tree_view->geometry().top());
    EXPECT_LT(tree_view->geometry().bottom(), quit->geometry().top());
    EXPECT_LT(file_group->geometry().right(), left(tree_view));
    EXPECT_LT(tree_view->geometry().right(), left(list_view));
    EXPECT_LT(list_view->geometry().right(), left(row_group));
    EXPECT_LT(quit->geometry().right(), left(spacer));
    EXPECT_LT(spacer->geometry().right(), left(save));

    w.window.hide();
    EXPECT_TRUE(w.events.empty());
}

TEST_F(MainWindow, RaisesEachButtonsKeyAndTheClosing) {
    Window w;
    w.show();
    for (const ButtonCase& entry : BUTTONS) {
        w.events.clear();
        w.find<QPushButton>(entry.key)->click();
        EXPECT_EQ(w.events, std::vector<std::string>{entry.key});
    }

    w.events.clear();
    w.window.close();
    EXPECT_EQ(w.events, std::vector<std::string>{std::string(core::events::WINDOW_CLOSED)});
    EXPECT_FALSE(w.window.isVisible());
}

// What the window can raise is read off the window itself: each button, key and menu item
// raises the name it carries, the two views raise theirs, and closing raises its own key.
TEST_F(MainWindow, EveryKeyItRaisesHasAHandlerAndEveryHandlerIsRaised) {
    const core::TreeData tree = sampleTree();
    const midi::RowList rows = sampleRows(3);
    Window w(&tree, &rows);
    // What a running capture received is raised by the editor's watch on it, not by the window.
    std::set<std::string> raised{
        std::string(core::events::WINDOW_CLOSED), std::string(core::events::CAPTURE_ARRIVED),
        w.tree()->objectName().toStdString(), w.list()->objectName().toStdString()};
    for (QPushButton* button : w.window.findChildren<QPushButton*>()) {
        w.events.clear();
        button->click();
        ASSERT_EQ(w.events.size(), 1U) << button->text().toStdString();
        EXPECT_EQ(w.events.front(), button->objectName().toStdString());
        raised.insert(w.events.front());
    }
    for (QShortcut* shortcut : w.window.findChildren<QShortcut*>()) {
        w.events.clear();
        emit shortcut->activated();
        ASSERT_EQ(w.events.size(), 1U) << shortcut->key().toString().toStdString();
        EXPECT_EQ(w.events.front(), shortcut->objectName().toStdString());
        raised.insert(w.events.front());
    }
    for (const QMenu* menu : w.window.findChildren<QMenu*>()) {
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                continue;
            }
            w.events.clear();
            action->trigger();
            ASSERT_EQ(w.events.size(), 1U) << action->text().toStdString();
            EXPECT_EQ(w.events.front(), action->objectName().toStdString());
            raised.insert(w.events.front());
        }
    }
    // The drops each view takes: a row within the list, a file within the tree, and files from
    // another program onto the tree.
    QAbstractItemModel* list_model = w.list()->model();
    QAbstractItemModel* tree_model = w.tree()->model();
    const std::unique_ptr<QMimeData> row(list_model->mimeData({list_model->index(0, 0)}));
    const std::unique_ptr<QMimeData> file(
        tree_model->mimeData({w.treeModel()->indexForKey(treeKey("/card/Songs/intro.srq"))}));
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/home/me/a.srq"))});
    w.events.clear();
    EXPECT_TRUE(list_model->dropMimeData(row.get(), Qt::MoveAction, -1, 0, {}));
    EXPECT_TRUE(tree_model->dropMimeData(file.get(), Qt::MoveAction, -1, 0, {}));
    EXPECT_TRUE(tree_model->dropMimeData(&files, Qt::CopyAction, -1, 0, {}));
    QCoreApplication::processEvents();
    EXPECT_EQ(w.events.size(), 3U);
    raised.insert(w.events.begin(), w.events.end());

    std::set<std::string> entries;
    std::set<std::string> handled;
    for (const app::DispatchEntry& entry : app::dispatchTable()) {
        EXPECT_TRUE(entries.insert(std::string(entry.key)).second) << "twice: " << entry.key;
        EXPECT_EQ(entry.handler == nullptr, entry.ends_loop) << entry.key;
        if (entry.handler != nullptr) {
            handled.insert(std::string(entry.key));
        }
    }
    // Quit and the closing end the loop; a click in the list changes nothing.
    const std::set<std::string> without_handler{std::string(core::events::QUIT),
                                                std::string(core::events::WINDOW_CLOSED),
                                                std::string(core::events::LIST)};
    for (const std::string& key : raised) {
        EXPECT_TRUE(handled.contains(key) != without_handler.contains(key)) << key;
    }
    for (const std::string& key : handled) {
        EXPECT_TRUE(raised.contains(key)) << "nothing raises " << key;
    }
}

// A command's button, keys and menu item (ui's table) and its handler (app's dispatch table) are
// one row each side, named by its event: neither side has a command the other lacks.
TEST(CommandTables, EveryCommandHasOneDisplayRowAndOneDispatchEntry) {
    // Events the window raises that are no command: a click in a view, drops, a capture's
    // arrivals, the window's closing.
    const std::set<std::string_view> not_commands{
        core::events::TREE,     core::events::WINDOW_CLOSED, core::events::CAPTURE_ARRIVED,
        core::events::DROP_ROW, core::events::DROP_FILE,     core::events::DROP_FILES,
    };
    std::set<std::string_view> shown;
    for (const ui::Command& command : ui::COMMANDS) {
        EXPECT_TRUE(shown.insert(command.event).second) << "twice: " << command.event;
    }
    std::set<std::string_view> dispatched;
    for (const app::DispatchEntry& entry : app::dispatchTable()) {
        dispatched.insert(entry.key);
        EXPECT_NE(shown.contains(entry.key), not_commands.contains(entry.key)) << entry.key;
    }
    for (const std::string_view event : shown) {
        EXPECT_TRUE(dispatched.contains(event)) << "no dispatch entry: " << event;
    }
}

// The window raises a drop's event once the drag is over, with what was dropped; the next
// event carries no drop.
TEST_F(MainWindow, DropsRaiseTheirEventsOnceTheDragIsOver) {
    const core::TreeData tree = sampleTree();
    const midi::RowList rows = sampleRows(5);
    Window w(&tree, &rows);
    w.show();
    QAbstractItemModel* list_model = w.list()->model();
    const std::unique_ptr<QMimeData> row(list_model->mimeData({list_model->index(0, 0)}));
    ASSERT_TRUE(
        list_model->dropMimeData(row.get(), Qt::MoveAction, -1, 0, list_model->index(2, 0)));
    EXPECT_TRUE(w.events.empty()) << "not while the drag is under way";
    QCoreApplication::processEvents();
    EXPECT_EQ(w.events, std::vector<std::string>{"_DropRow_"});
    EXPECT_EQ(text(w.drops), std::vector<std::string>{"0>2 onto ''"});
    EXPECT_EQ(rows, sampleRows(5)) << "the handler moves the row, not the window";

    w.click(w.tree(), w.treeModel()->indexForKey(treeKey("/card/Songs")));
    w.events.clear();
    w.drops.clear();
    EXPECT_EQ(text({w.window.eventFor("_TREE_").drop}), std::vector<std::string>{"0>0 onto ''"});
    w.window.hide();
}

TEST_F(MainWindow, TreeRaisesItsEventOnTheUsersChoiceWithExactKeys) {
    const core::TreeData tree = sampleTree();
    Window w(&tree);
    w.show();
    const std::string odd_name = "/card/b\xff.srq";

    w.click(w.tree(), w.treeModel()->indexForKey(treeKey(odd_name)));
    EXPECT_EQ(w.events, std::vector<std::string>{"_TREE_"});
    EXPECT_EQ(w.window.selectedTreeKeys(), std::vector<core::TreeKey>{treeKey(odd_name)});

    w.events.clear();
    w.tree()->selectionModel()->clearSelection();
    EXPECT_EQ(w.events, std::vector<std::string>{"_TREE_"});
    EXPECT_TRUE(w.window.selectedTreeKeys().empty());
    w.window.hide();
}

// Opens a view's context menu as a right-click at pos does, and returns the menu that opened.
// The mouse press that comes first on some desktops selects too; the menu must not rely on it.
QMenu* rightClick(QAbstractItemView* view, QPoint pos) {
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(view->viewport(), &event);
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

// A point below the last row or node, where nothing is.
QPoint emptySpace(QAbstractItemView* view) {
    return {view->viewport()->width() / 2, view->viewport()->height() - 2};
}

struct MenuItem {
    const char* text; // caption, and the key after a tab; "-" for a separator
    const char* event;
};

const MenuItem TREE_MENU[] = {
    {"New Folder", "_NewFolder_"},
    {"New File", "_NewFile_"},
    {"Rename", "_RenameFile_"},
    {"Move", "_MoveFile_"},
    {"Copy", "_CopyFile_"},
    {"Delete\tDel", "_DeleteFile_"},
    {"-", ""},
    {"Find in Card...\tCtrl+Shift+F", "_FindInCard_"},
    {"Transform Files...", "_TransformFiles_"},
    {"Back Up Card...", "_BackUpCard_"},
    {"-", ""},
    {"Send SYX File\tCtrl+Shift+Y", "_SendSyxFile_"},
    {"Receive SYX File...", "_ReceiveSyxFile_"},
    {"-", ""},
    {"Import MIDI File...", "_ImportMidiFile_"},
};

const MenuItem LIST_MENU[] = {
    {"Edit Row\tReturn", "_EditRow_"},
    {"New Row\tIns", "_NewRow_"},
    {"Move Row", "_MoveRow_"},
    {"Copy Row", "_CopyRow_"},
    {"Delete Row\tDel", "_DeleteRow_"},
    {"Transform Rows...\tCtrl+Shift+E", "_TransformRows_"},
    {"-", ""},
    {"Delete Selected Rows\tDel", "_DeleteSelectedRows_"},
    {"Select Same Kind\tCtrl+Shift+A", "_SelectSameKind_"},
    {"-", ""},
    {"Cut Rows\tCtrl+X", "_CutRows_"},
    {"Copy Rows\tCtrl+C", "_CopyRows_"},
    {"Paste Rows\tCtrl+V", "_PasteRows_"},
    {"-", ""},
    {"Undo\tCtrl+Z", "_Undo_"},
    {"Redo\tCtrl+Shift+Z", "_Redo_"},
    {"Find...\tCtrl+F", "_Find_"},
    {"-", ""},
    {"MIDI Ports...\tCtrl+P", "_MidiPorts_"},
    {"Send Row\tCtrl+T", "_SendRow_"},
    {"Send All Rows\tCtrl+Shift+T", "_SendAllRows_"},
    {"Capture from MIDI Input\tCtrl+R", "_Capture_"},
    {"-", ""},
    {"Export as MIDI File...", "_ExportMidiFile_"},
};

// Each item raises the event that its key raises in the same view, or, without a key, its
// button: a menu can never say one thing and do another.
TEST_F(MainWindow, ContextMenusListTheirCommandsWithTheKeysThatRaiseTheSameEvents) {
    const core::TreeData tree = sampleTree();
    const midi::RowList rows = sampleRows(2);
    Window w(&tree, &rows);
    w.show();
    w.window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.window));
    for (const auto& [view, items] : {std::pair(static_cast<QAbstractItemView*>(w.tree()),
                                                std::span<const MenuItem>(TREE_MENU)),
                                      std::pair(static_cast<QAbstractItemView*>(w.list()),
                                                std::span<const MenuItem>(LIST_MENU))}) {
        SCOPED_TRACE(view->objectName().toStdString());
        QMenu* menu = rightClick(view, emptySpace(view));
        ASSERT_NE(menu, nullptr);
        const QList<QAction*> actions = menu->actions();
        ASSERT_EQ(actions.size(), static_cast<qsizetype>(items.size()));
        menu->close();
        for (std::size_t i = 0; i < items.size(); ++i) {
            QAction* action = actions[static_cast<qsizetype>(i)];
            const MenuItem& item = items[i];
            SCOPED_TRACE(item.text);
            if (std::string_view(item.text) == "-") {
                EXPECT_TRUE(action->isSeparator());
                continue;
            }
            EXPECT_EQ(action->text(), QString::fromUtf8(item.text));
            EXPECT_TRUE(action->shortcut().isEmpty()) << "each key is bound once, by the window";
            w.events.clear();
            action->trigger();
            EXPECT_EQ(w.events, std::vector<std::string>{item.event});

            // A key another command has too goes to this one while several rows are selected.
            const bool several_rows = std::any_of(
                ui::COMMANDS.begin(), ui::COMMANDS.end(), [&item](const ui::Command& command) {
                    return command.event == item.event && command.several_rows;
                });
            if (several_rows) {
                view->selectAll();
            }
            w.events.clear();
            const QStringList caption_and_key = action->text().split(u'\t');
            if (caption_and_key.size() == 2) {
                view->setFocus();
                QTest::keySequence(view, QKeySequence(caption_and_key[1]));
            } else if (auto* button =
                           w.window.findChild<QPushButton*>(QString::fromUtf8(item.event))) {
                button->click();
            } else {
                continue; // reached through its menu only
            }
            EXPECT_EQ(w.events, std::vector<std::string>{item.event});
            if (several_rows) {
                view->clearSelection();
            }
        }
    }
    w.window.hide();
}

TEST_F(MainWindow, UndoAndRedoItemsAreEnabledOnlyWhenThereIsSomethingToUndoOrRedo) {
    core::EditorState state;
    state.listbox_data = sampleRows(2);
    Window w(nullptr, &state.listbox_data);
    w.window.setCommandAvailable(
        [&state](std::string_view key) { return app::commandAvailable(state, key); });
    w.show();
    // Which items of the list's menu are enabled, by event.
    const auto enabled = [&w] {
        QMenu* menu = rightClick(w.list(), emptySpace(w.list()));
        std::set<std::string> events;
        for (const QAction* action : menu->actions()) {
            if (action->isEnabled() && !action->isSeparator()) {
                events.insert(action->objectName().toStdString());
            }
        }
        menu->close();
        return events;
    };
    const std::set<std::string> others{"_EditRow_",
                                       "_NewRow_",
                                       "_MoveRow_",
                                       "_CopyRow_",
                                       "_DeleteRow_",
                                       "_Find_",
                                       "_MidiPorts_",
                                       "_SendRow_",
                                       "_SendAllRows_",
                                       "_Capture_",
                                       "_ExportMidiFile_",
                                       "_TransformRows_",
                                       "_DeleteSelectedRows_",
                                       "_SelectSameKind_",
                                       "_CutRows_",
                                       "_CopyRows_",
                                       "_PasteRows_"};
    const auto with = [&others](const char* event) {
        std::set<std::string> events = others;
        events.insert(event);
        return events;
    };

    EXPECT_EQ(enabled(), others);
    core::moveRowInList(state.listbox_data, 0, 1);
    state.history.record(core::row_change::Move{0, 1});
    EXPECT_EQ(enabled(), with("_Undo_"));
    state.history.undo(state.listbox_data);
    EXPECT_EQ(enabled(), with("_Redo_"));
    w.window.hide();
}

// While a capture runs, the item that started it offers to stop it, with the same key.
TEST_F(MainWindow, CaptureItemReadsStopCaptureWhileACaptureRuns) {
    const midi::RowList rows = sampleRows(2);
    Window w(nullptr, &rows);
    bool capturing = false;
    w.window.setCommandUnderWay(
        [&capturing](std::string_view key) { return capturing && key == core::events::CAPTURE; });
    w.show();
    const auto captureItem = [&w] {
        QMenu* menu = rightClick(w.list(), emptySpace(w.list()));
        QString text;
        for (const QAction* action : menu->actions()) {
            if (action->objectName() == QLatin1String(core::events::CAPTURE.data())) {
                text = action->text();
            }
        }
        menu->close();
        return text;
    };
    EXPECT_EQ(captureItem(), QStringLiteral("Capture from MIDI Input\tCtrl+R"));
    capturing = true;
    EXPECT_EQ(captureItem(), QStringLiteral("Stop Capture\tCtrl+R"));
    capturing = false;
    EXPECT_EQ(captureItem(), QStringLiteral("Capture from MIDI Input\tCtrl+R"));
    w.window.hide();
}

TEST_F(MainWindow, RightClickSelectsWhatIsUnderThePointerAsALeftClickWouldThenOpensTheMenu) {
    const core::TreeData tree = sampleTree();
    const midi::RowList rows = sampleRows(3);
    Window w(&tree, &rows);
    w.show();
    const QModelIndex node = w.treeModel()->indexForKey(treeKey("/card/Empty"));
    const QModelIndex row = w.list()->model()->index(1, 0);
    const auto pointAt = [](QAbstractItemView* view, const QModelIndex& index) {
        return view->visualRect(index).center();
    };
    struct Click {
        const char* what;
        QAbstractItemView* view;
        QPoint pos;
        std::vector<std::string> events;
    };
    const Click clicks[] = {
        {"another node", w.tree(), pointAt(w.tree(), node), {"_TREE_"}},
        {"another row", w.list(), pointAt(w.list(), row), {"_LIST_"}},
        {"the node already selected", w.tree(), pointAt(w.tree(), node), {}},
        {"the row already selected", w.list(), pointAt(w.list(), row), {}},
        {"the tree's empty space", w.tree(), emptySpace(w.tree()), {}},
        {"the list's empty space", w.list(), emptySpace(w.list()), {}},
    };
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.what);
        w.events.clear();
        QMenu* menu = rightClick(click.view, click.pos);
        EXPECT_EQ(w.events, click.events);
        ASSERT_NE(menu, nullptr);
        EXPECT_TRUE(menu->isVisible());
        menu->close();
        if (click.view == w.tree()) {
            EXPECT_EQ(w.window.selectedTreeKeys(),
                      std::vector<core::TreeKey>{treeKey("/card/Empty")});
        } else {
            EXPECT_EQ(w.window.selectedRows(), std::vector<std::size_t>{1});
        }
    }
    w.window.hide();
}

TEST_F(MainWindow, RefreshTreeKeepsOpenFoldersAndSelectionWithoutAnEvent) {
    core::TreeData tree = sampleTree();
    Window w(&tree);
    w.show();
    const std::string chosen = "/card/Songs/Live/set.srq";
    w.tree()->expand(w.treeModel()->indexForKey(treeKey("/card/Songs")));
    w.tree()->expand(w.treeModel()->indexForKey(treeKey("/card/Songs/Live")));
    w.click(w.tree(), w.treeModel()->indexForKey(treeKey(chosen)));
    ASSERT_EQ(w.events, std::vector<std::string>{"_TREE_"});
    w.events.clear();

    const auto expanded = [&w](const char* key) {
        return w.tree()->isExpanded(w.treeModel()->indexForKey(treeKey(key)));
    };
    const auto shownSelection = [&w] {
        std::vector<std::string> keys;
        for (const QModelIndex& index : w.tree()->selectionModel()->selectedRows()) {
            keys.push_back(index.data(ui::TreeModel::KeyRole).toByteArray().toStdString());
        }
        return keys;
    };

    // Every node moves to another place in the node table.
    tree = sampleTree(true);
    w.window.refreshTree();
    EXPECT_TRUE(w.events.empty());
    EXPECT_EQ(w.tree()->model()->rowCount(), 4);
    EXPECT_TRUE(expanded("/card/Songs"));
    EXPECT_TRUE(expanded("/card/Songs/Live"));
    EXPECT_FALSE(expanded("/card/Aaa"));
    EXPECT_FALSE(expanded("/card/Empty"));
    EXPECT_EQ(shownSelection(), std::vector<std::string>{chosen});
    EXPECT_EQ(w.window.selectedTreeKeys(), std::vector<core::TreeKey>{treeKey(chosen)});

    // A folder the user closed stays closed.
    w.tree()->collapse(w.treeModel()->indexForKey(treeKey("/card/Songs/Live")));
    tree = sampleTree();
    w.window.refreshTree();
    EXPECT_TRUE(expanded("/card/Songs"));
    EXPECT_FALSE(expanded("/card/Songs/Live"));

    // The selected file is gone (renamed, moved or deleted): nothing shown selected.
    tree = sampleTree(false, false);
    w.window.refreshTree();
    EXPECT_TRUE(w.events.empty());
    EXPECT_TRUE(shownSelection().empty());
    EXPECT_TRUE(w.window.selectedTreeKeys().empty());
    EXPECT_TRUE(expanded("/card/Songs"));

    // Another tree data object altogether.
    const core::TreeData other = sampleTree(true);
    w.window.setTreeData(&other);
    EXPECT_EQ(w.tree()->model()->rowCount(), 4);
    EXPECT_TRUE(expanded("/card/Songs"));
    EXPECT_TRUE(w.events.empty());
    w.window.hide();
}

TEST_F(MainWindow, RefreshListSelectsTheGivenRowInViewWithoutAnEvent) {
    midi::RowList rows = sampleRows(60);
    Window w(nullptr, &rows);
    w.show();
    QListView* list = w.list();

    w.window.refreshList(50);
    EXPECT_TRUE(w.events.empty());
    EXPECT_EQ(list->model()->rowCount(), 60);
    EXPECT_EQ(w.window.selectedRows(), std::vector<std::size_t>{50});
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualRect(list->model()->index(50, 0))))
        << "the selected row is scrolled into view";

    // No row, or one past the end: the list is shown with nothing selected.
    for (const std::optional<std::size_t> row : {std::optional<std::size_t>(), {std::size_t{60}}}) {
        w.window.refreshList(50);
        w.window.refreshList(row);
        EXPECT_TRUE(w.window.selectedRows().empty());
    }
    rows.resize(2);
    w.window.refreshList(1);
    EXPECT_EQ(list->model()->rowCount(), 2);
    EXPECT_EQ(w.window.selectedRows(), std::vector<std::size_t>{1});
    EXPECT_TRUE(w.events.empty());

    // The user's click is an event.
    w.click(list, list->model()->index(0, 0));
    EXPECT_EQ(w.events, std::vector<std::string>{"_LIST_"});
    EXPECT_EQ(w.window.selectedRows(), std::vector<std::size_t>{0});
    w.window.hide();
}

// A list longer than one layout batch: the view lays it out between events, and a row that no
// batch has reached yet must still end up selected and scrolled into view, with the scroll
// range covering every row.
TEST_F(MainWindow, RefreshListOfALongListScrollsToARowLaidOutLater) {
    midi::RowList rows = sampleRows(60'000);
    Window w(nullptr, &rows);
    w.show();
    QListView* list = w.list();

    w.window.refreshList(59'999);
    EXPECT_EQ(w.window.selectedRows(), std::vector<std::size_t>{59'999});
    const QModelIndex last = list->model()->index(59'999, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return list->viewport()->rect().contains(list->visualRect(last));
    })) << "the last row is scrolled into view once laid out";
    EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());

    w.window.refreshList(0);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return list->viewport()->rect().contains(list->visualRect(list->model()->index(0, 0)));
    }));
    EXPECT_TRUE(w.events.empty());
    w.window.hide();
}

// Where every widget of the window stands and how large it is, by class and name, in the
// window's coordinates.
std::vector<std::string> placesOf(QWidget& window, const QWidget* leaving_out) {
    std::vector<std::string> places;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        if (widget == leaving_out || leaving_out->isAncestorOf(widget)) {
            continue;
        }
        const QPoint at = widget->mapTo(&window, QPoint(0, 0));
        places.push_back(std::string(widget->metaObject()->className()) + " " +
                         widget->objectName().toStdString() + " at " + std::to_string(at.x()) +
                         "," + std::to_string(at.y()) + " " + std::to_string(widget->width()) +
                         "x" + std::to_string(widget->height()));
    }
    return places;
}

// Delivers the layout requests posted from a widget up to its window, each level's after the
// level below has posted its own: whatever a new text in the widget moves or grows has moved
// and grown once this returns.
void settleLayoutsAbove(QWidget* widget) {
    for (; widget != nullptr; widget = widget->parentWidget()) {
        QCoreApplication::sendPostedEvents(widget, QEvent::LayoutRequest);
    }
}

TEST_F(MainWindow, StripShowsTheLatestConsoleLineAndTheLast200AsItsTooltip) {
    Window w;
    w.show();
    auto* strip = w.window.findChild<QStatusBar*>();
    ASSERT_NE(strip, nullptr);
    auto* line = w.find<QLabel>("consoleLine");
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QString());
    EXPECT_EQ(strip->toolTip(), QString());

    // Shown once the window gets back to its events, as after a handler.
    w.window.showConsoleLine("Cannot edit SYX files");
    QCoreApplication::processEvents();
    EXPECT_EQ(line->text(), QStringLiteral("Cannot edit SYX files"));
    EXPECT_EQ(strip->toolTip(), QStringLiteral("Cannot edit SYX files"));

    QStringList last_lines;
    for (int i = 1; i <= 205; ++i) {
        const std::string text = "Copy file /card/b\xff.srq /card/" + std::to_string(i);
        w.window.showConsoleLine(text);
        if (i > 5) {
            last_lines << ui::qtPathText(text);
        }
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(line->text(), last_lines.constLast());
    EXPECT_EQ(strip->toolTip(), last_lines.join(QLatin1Char('\n')));
    EXPECT_TRUE(w.events.empty());
    w.window.hide();
}

// What a screen reader reads as the label's name.
QString accessibleNameOf(QWidget* label) {
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(label);
    return read == nullptr ? QString() : read->text(QAccessible::Name);
}

// A capture's status stands in the console line's place while it runs; the console's lines
// meanwhile wait in the tooltip. A label whose text changes is announced by its new name unless
// it has an accessible name of its own: the status names the label once, as it starts, and each
// batch only shows; the name goes when the capture stops, and the console line is read again.
// (The offscreen platform has no accessibility bridge that would carry the events themselves.)
TEST_F(MainWindow, CaptureStatusTakesTheConsoleLinesPlaceAndNamesTheLabelOnceAsItStarts) {
    Window w;
    w.show();
    auto* strip = w.window.findChild<QStatusBar*>();
    auto* line = w.find<QLabel>("consoleLine");
    ASSERT_NE(line, nullptr);
    w.window.showConsoleLine("MIDI commands read: 3");
    QCoreApplication::processEvents();
    EXPECT_TRUE(line->accessibleName().isEmpty());

    const QString started = QStringLiteral("Capturing from in: 0 rows");
    w.window.showCaptureStatus("Capturing from in: 0 rows");
    w.window.showConsoleLine("Capture from MIDI input in");
    QCoreApplication::processEvents();
    EXPECT_EQ(line->text(), started);
    EXPECT_EQ(accessibleNameOf(line), started);
    for (const char* status : {"Capturing from in: 5 rows", "Capturing from in: 9 rows"}) {
        w.window.showCaptureStatus(status);
        QCoreApplication::processEvents();
        EXPECT_EQ(line->text(), QString::fromUtf8(status));
        EXPECT_EQ(line->accessibleName(), started) << "a batch is no news to be read out";
    }
    EXPECT_TRUE(strip->toolTip().endsWith(QStringLiteral("Capture from MIDI input in")));

    w.window.showConsoleLine("Capture stopped: 9 rows, 0 system exclusive messages left out");
    w.window.showCaptureStatus("");
    QCoreApplication::processEvents();
    const QString stopped =
        QStringLiteral("Capture stopped: 9 rows, 0 system exclusive messages left out");
    EXPECT_EQ(line->text(), stopped);
    EXPECT_TRUE(line->accessibleName().isEmpty());
    EXPECT_EQ(accessibleNameOf(line), stopped);

    w.window.showCaptureStatus("");
    w.window.showConsoleLine("MIDI commands read: 3");
    QCoreApplication::processEvents();
    EXPECT_EQ(line->text(), QStringLiteral("MIDI commands read: 3")) << "the console's again";
    w.window.hide();
}

// The strip is one more row under the window's widgets, as wide as they are; whatever it
// shows, nothing else moves or grows, and it never takes the keyboard.
TEST_F(MainWindow, StripIsAnExtraBottomRowThatMovesNothingAndTakesNoFocus) {
    SKIP_SIZES_UNDER_OFFSCREEN_WINDOWS();
    Window w;
    w.show();
    auto* strip = w.window.findChild<QStatusBar*>();
    ASSERT_NE(strip, nullptr);
    auto* save = w.find<QPushButton>("Save File");
    auto* quit = w.find<QPushButton>("Quit");
    const QRect strip_place(strip->mapTo(&w.window, QPoint(0, 0)), strip->size());
    EXPECT_GT(strip_place.top(), save->geometry().bottom());
    EXPECT_LE(strip_place.left(), quit->geometry().left());
    EXPECT_GE(strip_place.right(), save->geometry().right());
    const auto places = placesOf(w.window, strip);
    const int width = w.window.width();
    const int height = w.window.height();

    const std::string long_path = "/card/" + std::string(400, 'x') + ".srq";
    const std::string long_line = "Move file " + long_path + " /card/" + std::string(400, 'y');
    w.window.showConsoleLine(long_line);
    w.window.showUnsavedChanges("Unsaved changes: " + long_path);
    auto* line = w.find<QLabel>("consoleLine");
    auto* unsaved = w.find<QLabel>("unsavedChanges");
    ASSERT_NE(line, nullptr);
    ASSERT_NE(unsaved, nullptr);
    // The line shows once the window gets back to its events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return line->text() == QString::fromStdString(long_line); }));
    settleLayoutsAbove(line);
    settleLayoutsAbove(unsaved);
    EXPECT_EQ(w.window.width(), width);
    EXPECT_EQ(w.window.height(), height);
    EXPECT_EQ(placesOf(w.window, strip), places);
    EXPECT_EQ(unsaved->text(), QString::fromStdString("Unsaved changes: " + long_path));
    EXPECT_GT(unsaved->width(), 0) << "the unsaved note keeps its place at the right end";

    std::vector<std::string> taking_focus;
    QList<QWidget*> strip_widgets = strip->findChildren<QWidget*>();
    strip_widgets << strip;
    for (QWidget* widget : strip_widgets) {
        if (widget->focusPolicy() != Qt::NoFocus) {
            taking_focus.push_back(widget->metaObject()->className());
        }
    }
    EXPECT_EQ(taking_focus, std::vector<std::string>{});
    w.window.hide();
}

// Acts on the next modal popup from inside its exec(), then makes sure it is closed, so that a
// failed check cannot leave the test waiting for an answer.
void whenPopupOpens(std::function<void(QWidget& popup)> act) {
    QTimer::singleShot(0, [act = std::move(act)] {
        QWidget* popup = QApplication::activeModalWidget();
        if (popup == nullptr) {
            ADD_FAILURE() << "no popup open";
            return;
        }
        act(*popup);
        if (popup->isVisible()) {
            popup->close();
        }
    });
}

void click(QWidget& popup, const char* name) {
    auto* button = popup.findChild<QAbstractButton*>(QString::fromUtf8(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

struct PopupCase {
    std::string name;
    // Shows the popup with the text "Delete café <b>?"; its answer as text, "-" for nothing.
    std::function<std::string(ui::QtPopups&)> show;
    std::function<void(QWidget& popup)> answer;
    std::string expected;
    const char* background; // nullptr: Qt's own look, with a title bar
};

const std::string POPUP_TEXT = "Delete caf\xc3\xa9 <b>?";
const std::string START_FOLDER = QDir::tempPath().toStdString();

std::string orNone(const std::optional<std::string>& answer) {
    return answer.value_or("-");
}

const auto showMessage = [](ui::QtPopups& popups) {
    popups.message(POPUP_TEXT);
    return "-"s;
};
const auto showStartupMessage = [](ui::QtPopups& popups) {
    popups.message(POPUP_TEXT, core::PopupLook::Startup);
    return "-"s;
};
const auto showPrompt = [](ui::QtPopups& popups) { return orNone(popups.prompt(POPUP_TEXT)); };
const auto showPromptProposing = [](ui::QtPopups& popups) {
    return orNone(popups.prompt(POPUP_TEXT, "dump"));
};
const auto showYesNo = [](ui::QtPopups& popups) { return popups.yesNo(POPUP_TEXT); };
const auto showUntilDone = [](ui::QtPopups& popups) {
    return popups.waitUntilDone(POPUP_TEXT, [] { return std::optional<std::string>("Received"); })
               ? "Done"s
               : "Cancel"s;
};
const auto showChooser = [](ui::QtPopups& popups) {
    return orNone(popups.chooseFolder(POPUP_TEXT, START_FOLDER));
};
const auto showStartupChooser = [](ui::QtPopups& popups) {
    return orNone(popups.chooseFolder(POPUP_TEXT, START_FOLDER, core::PopupLook::Startup));
};
const auto clickOn = [](const char* name) {
    return [name](QWidget& popup) { click(popup, name); };
};
const auto closeIt = [](QWidget& popup) { popup.close(); };

const PopupCase POPUP_CASES[] = {
    {"error_message", showMessage, clickOn("popupOk"), "-", "#800000"},
    {"startup_message", showStartupMessage, clickOn("popupOk"), "-", nullptr},
    {"prompt_ok", showPrompt,
     [](QWidget& popup) {
         auto* input = popup.findChild<QLineEdit*>(QStringLiteral("popupInput"));
         ASSERT_NE(input, nullptr);
         QTest::keyClicks(input, QStringLiteral("Drums"));
         input->insert(QStringLiteral(" \u00e9")); // typed keys are ASCII only
         click(popup, "popupOk");
     },
     "Drums \xc3\xa9", "#555570"},
    {"prompt_cancelled", showPrompt, clickOn("popupCancel"), "-", "#555570"},
    {"prompt_closed", showPrompt, closeIt, "-", "#555570"},
    {"proposal_taken", showPromptProposing, clickOn("popupOk"), "dump", "#555570"},
    {"proposal_replaced_by_typing", showPromptProposing,
     [](QWidget& popup) {
         QTest::keyClicks(popup.findChild<QLineEdit*>(QStringLiteral("popupInput")),
                          QStringLiteral("bank"));
         click(popup, "popupOk");
     },
     "bank", "#555570"},
    {"until_done_done", showUntilDone, clickOn("popupOk"), "Done", "#555570"},
    {"until_done_cancelled", showUntilDone, clickOn("popupCancel"), "Cancel", "#555570"},
    {"until_done_closed", showUntilDone, closeIt, "Cancel", "#555570"},
    {"yes", showYesNo, clickOn("popupYes"), "Yes", "#555570"},
    {"no", showYesNo, clickOn("popupNo"), "No", "#555570"},
    {"yes_no_closed", showYesNo, closeIt, "", "#555570"},
    {"folder_chosen", showChooser, clickOn("popupOk"), START_FOLDER, "#555570"},
    {"folder_cancelled", showChooser, clickOn("popupCancel"), "-", "#555570"},
    {"startup_folder_chosen", showStartupChooser, clickOn("popupOk"), START_FOLDER, nullptr},
    {"startup_folder_closed", showStartupChooser, closeIt, "-", nullptr},
};

class Popups : public WidgetTest, public testing::WithParamInterface<PopupCase> {};

TEST_P(Popups, ShowTheirTextInTheirLookAndGiveTheAnswer) {
    const PopupCase& popup_case = GetParam();
    ui::QtPopups popups;
    bool opened = false;
    whenPopupOpens([&](QWidget& popup) {
        opened = true;
        auto* label = popup.findChild<QLabel*>(QStringLiteral("popupText"));
        ASSERT_NE(label, nullptr);
        EXPECT_TRUE(label->isVisible());
        EXPECT_EQ(label->text(), QString::fromStdString(POPUP_TEXT));
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        for (const QWidget* part : popup.findChildren<QWidget*>()) {
            if (part->objectName().startsWith(QStringLiteral("popup"))) {
                EXPECT_TRUE(part->isVisible() && !part->isWindow())
                    << part->objectName().toStdString() << " shown inside the popup";
            }
        }
        const bool frameless = popup.windowFlags().testFlag(Qt::FramelessWindowHint);
        if (popup_case.background == nullptr) {
            EXPECT_FALSE(frameless);
            EXPECT_FALSE(popup.autoFillBackground());
        } else {
            EXPECT_TRUE(frameless);
            EXPECT_TRUE(popup.autoFillBackground());
            EXPECT_EQ(popup.palette().color(QPalette::Window).name(),
                      QString::fromUtf8(popup_case.background));
        }
        popup_case.answer(popup);
    });
    EXPECT_EQ(popup_case.show(popups), popup_case.expected);
    QCoreApplication::processEvents(); // a popup that never opened is reported here
    EXPECT_TRUE(opened);
}

INSTANTIATE_TEST_SUITE_P(Answers, Popups, testing::ValuesIn(POPUP_CASES), caseName<PopupCase>);

// The status line follows what the work reports while the dialog is open, and work that ends on
// its own closes it.
using UntilDone = WidgetTest;

TEST_F(UntilDone, ShowsEachStatusAndClosesWhenTheWorkEnds) {
    ui::QtPopups popups;
    int asked = 0;
    bool seen_later_status = false;
    const bool done = popups.waitUntilDone("Receiving", [&]() -> std::optional<std::string> {
        ++asked;
        if (asked == 5) {
            const auto* status = QApplication::activeModalWidget()->findChild<QLabel*>(
                QStringLiteral("popupStatus"));
            seen_later_status =
                status != nullptr && status->text() == QStringLiteral("Received: 4");
        }
        if (asked == 6) {
            return std::nullopt;
        }
        return "Received: " + std::to_string(asked);
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(asked, 6);
    EXPECT_TRUE(seen_later_status);
}

} // namespace
