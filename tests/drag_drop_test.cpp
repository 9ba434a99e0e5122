// Drops through the real window, models and handlers, as the user makes them.
#include "core/events.hpp"
#include "core/paths.hpp"
#include "midi_test_support.hpp"
#include "temp_card.hpp"
#include "window_harness.hpp"

#include <QApplication>
#include <QDropEvent>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Makes the same move twice, first with the button and then by a drop, and takes the button's
// result as what the drop must give.
TEST(DragAndDrop, RowOneOntoRowThreeIsMoveRowOneToThreeAndCtrlZPutsItBack) {
    WindowHarness editor;
    editor.copySampleCard();
    editor.start();
    editor.select("Songs/intro.srq");
    const midi::RowList loaded = editor.state.listbox_data;
    ASSERT_GE(loaded.size(), 3U);

    editor.selectRow(0);
    // The prompt counts rows from 1, while selectRow and the model's indexes count from 0: the
    // answer "3" and index 2 below are the same row.
    editor.popups.answers = {"3"};
    editor.find<QPushButton>(core::events::MOVE_ROW)->click();
    const midi::RowList moved = editor.state.listbox_data;
    // If the button changed nothing, a drop that did nothing would pass the comparison below.
    ASSERT_NE(moved, loaded);
    editor.keys("Ctrl+Z");
    ASSERT_EQ(editor.state.listbox_data, loaded);

    QAbstractItemModel* rows = editor.list()->model();
    // mimeData hands its object to the caller, and dropMimeData does not take it over, so the test
    // has to free it.
    const std::unique_ptr<QMimeData> dragged(rows->mimeData({rows->index(0, 0)}));
    // Row -1 with a valid parent is Qt's way of saying "dropped on that item" rather than between
    // two; the parent here is the third row.
    ASSERT_TRUE(rows->dropMimeData(dragged.get(), Qt::MoveAction, -1, 0, rows->index(2, 0)));
    QCoreApplication::processEvents();
    EXPECT_EQ(editor.state.listbox_data, moved);
    EXPECT_EQ(editor.window().selectedRows(), std::vector<std::size_t>{2});

    editor.keys("Ctrl+Z");
    EXPECT_EQ(editor.state.listbox_data, loaded);
    // The single prompt is the button's: the drop asked nothing.
    EXPECT_EQ(editor.popups.calls,
              (std::vector<PopupCall>{{"prompt", "Move Row 1 to row number:"}}));
}

// Another program's file, dragged in over a folder and let go there, as a move unless changed.
// Returns the action the drop ended with.
Qt::DropAction dropFromOutside(QTreeView* tree, const QModelIndex& onto, const QMimeData& files,
                               Qt::DropActions offered) {
    // Item views take drops on their viewport, and visualRect is in its coordinates. The item must
    // be showing, since a hidden one has an empty rectangle.
    QWidget* viewport = tree->viewport();
    const QPoint at = tree->visualRect(onto).center();
    // Enter, move and drop go in the order Qt delivers them. Shift asks for a move, which the
    // receiver may change to another action it was offered.
    QDragEnterEvent enter(at, offered, &files, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, offered, &files, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(viewport, &move);
    QDropEvent drop(at, offered, &files, Qt::LeftButton, Qt::ShiftModifier);
    QCoreApplication::sendEvent(viewport, &drop);
    QCoreApplication::processEvents();
    // A refused drop can still carry its proposed action, so acceptance is checked first.
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
}

// Offered as a move, the file is copied: told "moved", the other program would remove its own.
TEST(DragAndDrop, FileFromOutsideLandsInTheFolderUnderThePointerNeverOverwriting) {
    WindowHarness editor;
    const TempCard& card = editor.card;
    card.folder("Songs/Live");
    // Each file has its own single byte, 1 for the card's and 2 and 3 for the outside ones, so the
    // contents later tell which file stands where.
    card.file("Songs/a.srq", {1});
    const TempCard outside("_outside");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QString::fromStdString(outside.file("a.srq", {2}))),
                   QUrl::fromLocalFile(QString::fromStdString(outside.file("b.srq", {3})))});
    editor.start();
    // Opens the folder so that its entries are laid out and can be dropped on.
    editor.tree()->expand(editor.node("Songs"));

    const Qt::DropActions copy_or_move = Qt::CopyAction | Qt::MoveAction;
    EXPECT_EQ(dropFromOutside(editor.tree(), editor.node("Songs/Live"), files, copy_or_move),
              Qt::CopyAction);
    EXPECT_EQ(card.bytes("Songs/Live/a.srq"), Bytes{2});
    EXPECT_EQ(card.bytes("Songs/Live/b.srq"), Bytes{3});
    EXPECT_TRUE(editor.node("Songs/Live/b.srq").isValid()) << "the tree shows the copies";

    // Onto a file: into its folder, where a.srq stands already.
    EXPECT_EQ(dropFromOutside(editor.tree(), editor.node("Songs/a.srq"), files, copy_or_move),
              Qt::CopyAction);
    // The name already taken keeps its old content, and the other file of the same drop still
    // arrives.
    EXPECT_EQ(card.bytes("Songs/a.srq"), Bytes{1});
    EXPECT_EQ(card.bytes("Songs/b.srq"), Bytes{3});
    EXPECT_EQ(editor.popups.calls,
              (std::vector<PopupCall>{
                  {"message", core::joinPath(card.path("Songs"), "a.srq") + " already exists."}}));

    // A program that offers no copy is refused.
    const auto songs = card.listing("Songs");
    EXPECT_EQ(dropFromOutside(editor.tree(), editor.node("Songs"), files, Qt::MoveAction),
              Qt::IgnoreAction);
    EXPECT_EQ(card.listing("Songs"), songs);
    // Both files are still with the other program after all three drops.
    EXPECT_EQ(outside.listing().size(), 2U);
}

} // namespace
