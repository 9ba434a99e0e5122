// Several rows selected in the real window, as a person selects them, and the commands on them
// through the window's keys, menu and drops.
#include "core/events.hpp"
#include "window_harness.hpp"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

// The sample card's Songs/verse.srq, open: twelve rows.
class RowSelectionWindow : public testing::Test {
public:
    void SetUp() override {
        editor.copySampleCard();
        editor.start();
        editor.select("Songs/verse.srq");
        ASSERT_EQ(editor.state.listbox_data.size(), 12U);
        loaded = editor.state.listbox_data;
    }

    QPoint pointAt(int row) {
        return editor.list()->visualRect(editor.list()->model()->index(row, 0)).center();
    }
    void click(int row, Qt::KeyboardModifiers modifiers = {}) {
        QTest::mouseClick(editor.list()->viewport(), Qt::LeftButton, modifiers, pointAt(row));
    }
    // A right-click on a row, as the desktop sends it; the menu that opens is closed again.
    void rightClick(int row) {
        QWidget* viewport = editor.list()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Mouse, pointAt(row),
                                viewport->mapToGlobal(pointAt(row)));
        QApplication::sendEvent(viewport, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menu->close();
    }
    std::vector<std::size_t> selected() { return editor.window().selectedRows(); }
    // What the status strip says of the selection; empty while it says nothing.
    std::string strip() {
        const auto* count = editor.find<QLabel>("rowsSelected");
        return count != nullptr && count->isVisible() ? count->text().toStdString() : "";
    }

    WindowHarness editor;
    midi::RowList loaded;
};

struct SelectionStep {
    const char* what;
    std::function<void(RowSelectionWindow&)> act;
    std::vector<std::size_t> selected;
    std::string strip;
};

std::vector<std::size_t> rowsFrom(std::size_t first, std::size_t last) {
    std::vector<std::size_t> rows;
    for (std::size_t row = first; row <= last; ++row) {
        rows.push_back(row);
    }
    return rows;
}

// Each step from where the one before left the selection.
const SelectionStep SELECTION_STEPS[] = {
    {"click", [](RowSelectionWindow& w) { w.click(1); }, {1}, ""},
    {"shift_click",
     [](RowSelectionWindow& w) { w.click(3, Qt::ShiftModifier); },
     {1, 2, 3},
     "3 rows selected"},
    {"ctrl_click_adds",
     [](RowSelectionWindow& w) { w.click(6, Qt::ControlModifier); },
     {1, 2, 3, 6},
     "4 rows selected"},
    {"ctrl_click_takes_away",
     [](RowSelectionWindow& w) { w.click(2, Qt::ControlModifier); },
     {1, 3, 6},
     "3 rows selected"},
    {"right_click_on_a_selected_row_keeps_them",
     [](RowSelectionWindow& w) { w.rightClick(3); },
     {1, 3, 6},
     "3 rows selected"},
    {"click_selects_one_again", [](RowSelectionWindow& w) { w.click(4); }, {4}, ""},
    {"shift_down_twice",
     [](RowSelectionWindow& w) {
         w.editor.keys("Shift+Down");
         w.editor.keys("Shift+Down");
     },
     {4, 5, 6},
     "3 rows selected"},
    {"shift_up",
     [](RowSelectionWindow& w) { w.editor.keys("Shift+Up"); },
     {4, 5},
     "2 rows selected"},
    {"ctrl_a", [](RowSelectionWindow& w) { w.editor.keys("Ctrl+A"); }, rowsFrom(0, 11),
     "12 rows selected"},
    {"right_click_on_another_row_selects_it",
     [](RowSelectionWindow& w) {
         w.click(0);
         w.rightClick(9);
     },
     {9},
     ""},
};

TEST_F(RowSelectionWindow, SelectsAsListEditorsDoAndTheStripCountsTheRows) {
    for (const SelectionStep& step : SELECTION_STEPS) {
        SCOPED_TRACE(step.what);
        step.act(*this);
        EXPECT_EQ(selected(), step.selected);
        EXPECT_EQ(editor.window().eventFor("_LIST_").list_selection, step.selected)
            << "every selected row goes with an event, in order";
        EXPECT_EQ(strip(), step.strip);
    }
    EXPECT_TRUE(editor.popups.calls.empty());
}

// Delete in the list: the whole selection asked about once, or the one row's Delete Row.
TEST_F(RowSelectionWindow, DeleteKeyDeletesTheSelectionOrTheOneRow) {
    editor.selectRow(1);
    editor.keys("Shift+Down");
    editor.keys("Shift+Down");
    editor.popups.answers = {"Yes", "Yes"};
    editor.keys("Delete");
    EXPECT_EQ(editor.state.listbox_data.size(), 9U);
    EXPECT_EQ(selected(), std::vector<std::size_t>{1});
    EXPECT_EQ(strip(), "");
    editor.keys("Delete");
    EXPECT_EQ(editor.popups.calls,
              (std::vector<PopupCall>{{"yes/no", "Delete Rows 2-4"}, {"yes/no", "Delete Row 2"}}));
    editor.keys("Ctrl+Z");
    editor.keys("Ctrl+Z");
    EXPECT_EQ(editor.state.listbox_data, loaded);
    EXPECT_EQ(selected(), (std::vector<std::size_t>{1, 2, 3})) << "the rows put back";
}

TEST_F(RowSelectionWindow, CtrlDownMovesASelectedRunThatStaysSelected) {
    editor.selectRow(2);
    editor.keys("Shift+Down");
    editor.keys("Ctrl+Down");
    editor.keys("Ctrl+Down");
    EXPECT_EQ(selected(), (std::vector<std::size_t>{4, 5}));
    EXPECT_EQ(editor.state.listbox_data[4], loaded[2]);
    EXPECT_EQ(editor.state.listbox_data[5], loaded[3]);
    EXPECT_EQ(strip(), "2 rows selected");
    editor.keys("Ctrl+Z");
    editor.keys("Ctrl+Z");
    EXPECT_EQ(editor.state.listbox_data, loaded);

    // Rows apart stay where they are.
    click(7, Qt::ControlModifier);
    editor.keys("Ctrl+Up");
    EXPECT_EQ(editor.state.listbox_data, loaded);
    EXPECT_TRUE(editor.state.history.canRedo()) << "no step was recorded";
}

// What the view drags is every selected row; let go on a row below, they follow it in order.
TEST_F(RowSelectionWindow, DraggingTheSelectionMovesItAsABlock) {
    click(0);
    click(2, Qt::ControlModifier);
    QAbstractItemModel* rows = editor.list()->model();
    const std::unique_ptr<QMimeData> dragged(
        rows->mimeData(editor.list()->selectionModel()->selectedIndexes()));
    ASSERT_TRUE(rows->dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, rows->index(5, 0)));
    QCoreApplication::processEvents();
    const auto& now = editor.state.listbox_data;
    EXPECT_EQ(now[4], loaded[0]);
    EXPECT_EQ(now[5], loaded[2]);
    EXPECT_EQ(now[3], loaded[5]);
    EXPECT_EQ(selected(), (std::vector<std::size_t>{4, 5}));
    editor.keys("Ctrl+Z");
    EXPECT_EQ(editor.state.listbox_data, loaded);
    EXPECT_EQ(selected(), (std::vector<std::size_t>{0, 2}));
}

// Row 5 is a Control Change on channel 1 (CH:1 in the list), as are rows 6 and 11.
TEST_F(RowSelectionWindow, SelectSameKindThenDeleteIsTwoSteps) {
    editor.selectRow(4);
    editor.keys("Ctrl+Shift+A");
    EXPECT_EQ(selected(), (std::vector<std::size_t>{4, 5, 10}));
    EXPECT_EQ(strip(), "3 rows selected");
    editor.popups.answers = {"Yes"};
    editor.keys("Delete");
    EXPECT_EQ(editor.popups.calls, (std::vector<PopupCall>{{"yes/no", "Delete 3 Rows"}}));
    EXPECT_EQ(editor.state.listbox_data.size(), 9U);
}

} // namespace
