#include "app/qt_editor.hpp"
#include "temp_card.hpp"
#include "tree/tree_data.hpp"
#include "ui/tree_model.hpp"

#include <QTreeView>
#include <gtest/gtest.h>

namespace {

QTreeView* treeView(ui::MainWindow& window) {
    return window.findChild<QTreeView*>(QStringLiteral("_TREE_"));
}

TEST(OpenMainWindow, ShowsTheCardListedWhileTheWindowWasBuilt) {
    const TempCard card;
    card.file("Songs/verse.srq");
    card.file("notes.srq");
    app::EditorState state;
    state.selected_path = "left over";

    const auto window = app::openMainWindow(state, card.root());

    EXPECT_EQ(state.STARTING_PATH, card.root());
    EXPECT_EQ(state.selected_path, card.root());
    EXPECT_EQ(state.selected_type, std::vector<std::string>{std::string(tree::DIR)});
    QTreeView* view = treeView(*window);
    ASSERT_NE(view, nullptr);
    auto* model = qobject_cast<ui::TreeModel*>(view->model());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->rowCount(), 2);
    for (const std::string relative : {"Songs", "Songs/verse.srq", "notes.srq"}) {
        EXPECT_TRUE(model->indexForKey(card.path(relative)).isValid()) << relative;
    }
}

TEST(OpenMainWindow, ACardThatCannotBeListedShowsAnEmptyTree) {
    const TempCard card;
    app::EditorState state;

    const auto window = app::openMainWindow(state, card.path("gone"));

    QTreeView* view = treeView(*window);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->rowCount(), 0);
}

} // namespace
