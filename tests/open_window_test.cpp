/*
 * Opens the main window on a temporary card folder and inspects the tree the user would see. The
 * window and its model read the shared EditorState, so the state is created first and stays alive
 * longer than the window.
 */
#include "app/qt_editor.hpp"
#include "core/events.hpp"
#include "core/tree_data.hpp"
#include "temp_card.hpp"
#include "ui/tree_model.hpp"

#include <QScrollBar>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Finds the view by its object name, passing the length along with the characters; gives null if
// there is none.
QTreeView* treeView(ui::MainWindow& window) {
    return window.findChild<QTreeView*>(QString::fromUtf8(
        core::events::TREE.data(), static_cast<qsizetype>(core::events::TREE.size())));
}

TEST(OpenMainWindow, ShowsTheCardListedWhileTheWindowWasBuilt) {
    const TempCard card;
    card.file("Songs/verse.srq");
    card.file("notes.srq");
    core::EditorState state;
    // A leftover selection shows that opening replaces it with the root and doesn't merely fill an
    // empty field.
    state.selected_path = core::TreeKey("left over");

    const auto window = app::openMainWindow(state, card.rootKey());

    EXPECT_EQ(state.STARTING_PATH, card.rootKey());
    EXPECT_EQ(state.selected_path, card.rootKey());
    EXPECT_EQ(state.selected_type, std::vector<std::string>{std::string(core::DIR)});
    QTreeView* view = treeView(*window);
    ASSERT_NE(view, nullptr);
    auto* model = qobject_cast<ui::TreeModel*>(view->model());
    ASSERT_NE(model, nullptr);
    // rowCount without a parent counts the top level only: Songs and notes.srq. The nested
    // verse.srq is looked up by key below.
    EXPECT_EQ(model->rowCount(), 2);
    for (const std::string relative : {"Songs", "Songs/verse.srq", "notes.srq"}) {
        EXPECT_TRUE(model->indexForKey(card.key(relative)).isValid()) << relative;
    }
}

TEST(OpenMainWindow, ACardThatCannotBeListedShowsAnEmptyTree) {
    const TempCard card;
    core::EditorState state;

    // The key names an entry that was never created, so listing fails; the window must still open.
    const auto window = app::openMainWindow(state, card.key("gone"));

    QTreeView* view = treeView(*window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->rowCount(), 0);
}

// The hidden header takes no room of its own: the column must still fit the longest name.
TEST(OpenMainWindow, TreeColumnIsAsWideAsItsLongestName) {
    const TempCard card;
    const std::string name(120, 'n');
    card.file(name + ".srq");
    core::EditorState state;

    const auto window = app::openMainWindow(state, card.rootKey());
    // Shown before measuring, because the scroll range depends on the laid-out view.
    window->show();

    QTreeView* view = treeView(*window);
    ASSERT_NE(view, nullptr);
    const int text_width = view->fontMetrics().horizontalAdvance(QString::fromStdString(name));
    EXPECT_GT(view->columnWidth(0), text_width);
    // A maximum above 0 means the column is wider than the visible area and can be scrolled to the
    // end of the name.
    EXPECT_GT(view->horizontalScrollBar()->maximum(), 0);
}

} // namespace
