#pragma once

#include "core/state.hpp"
#include "core/tree_data.hpp"
#include "core/views.hpp"
#include "midi/rows.hpp"

#include <QWidget>
#include <cstddef>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QAbstractItemView;
class QCloseEvent;
class QItemSelection;
class QListView;
class QTreeView;

namespace ui {

enum class Menu;
class RowListModel;
class StatusStrip;
class TreeModel;

// The editor's one main window: the root path, the button groups, the folder tree ("_TREE_")
// and the row list ("_LIST_"). It shows the tree data and the row list it was given, which stay
// its caller's, and reports each user action as one event key.
class MainWindow : public QWidget, public core::Views {
    Q_OBJECT

public:
    // Called with each event's key from inside the Qt signal that caused it; a handler may
    // run modal popups and refresh the views from there.
    using EventHandler = std::function<void(const std::string& key)>;

    MainWindow(const core::TreeKey& root_path, const core::TreeData* tree,
               const midi::RowList* rows, QWidget* parent = nullptr);
    ~MainWindow() override;

    void setEventHandler(EventHandler handler);

    // Asked for each item of a context menu as the menu opens: an item whose command could do
    // nothing now is greyed out. Without it every item is enabled.
    using CommandAvailable = std::function<bool(std::string_view event)>;
    void setCommandAvailable(CommandAvailable available);

    // Keys of the selected tree nodes, as the path's own bytes, first selected first.
    std::vector<core::TreeKey> selectedTreeKeys() const;
    // Positions of the selected rows in the row list, in ascending order.
    std::vector<std::size_t> selectedRows() const;
    std::size_t selectedRowCount() const;
    // The event of a key as the window stands: its selections, and for a drop what was dropped.
    core::Event eventFor(const std::string& key) const;

    // Neither raises "_LIST_" or "_TREE_": only the user's choices do.
    void refreshList(std::optional<std::size_t> selected_row = std::nullopt) override;
    // Reads the tree data again, also when its value was replaced behind the same pointer.
    void refreshTree() override;
    void selectRow(std::size_t row) override;
    void selectRows(std::span<const std::size_t> rows) override;
    // Shows another tree data, as refreshTree does.
    void setTreeData(const core::TreeData* tree);
    // At the bottom of the window, in place of the line before.
    void showConsoleLine(std::string_view line);
    void showUnsavedChanges(std::string_view text) override;
    void showCaptureStatus(std::string_view text) override;
    void selectTreeNodeLater(const core::TreeKey& key) override;
    void revealTreeNodeLater(const core::TreeKey& key) override;

    // Asked for each item of a context menu as the menu opens: an item whose command is under
    // way shows its other caption ("Stop Capture").
    using CommandUnderWay = std::function<bool(std::string_view event)>;
    void setCommandUnderWay(CommandUnderWay under_way);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void raiseEvent(std::string_view key);
    void raiseDrop(std::string_view key, const core::Drop& drop);
    void bindKeys();
    void makeContextMenu(Menu which, QAbstractItemView* view);
    void treeSelectionChanged();
    void listSelectionChanged();
    // The selected rows as runs, first and last row, in order and apart.
    std::vector<std::pair<int, int>> selectedRowRuns() const;
    // "N rows selected" in the status strip, while more than one is.
    void showSelectedCount();

    const core::TreeData* tree_;
    TreeModel* tree_model_;
    RowListModel* list_model_;
    QTreeView* tree_view_;
    QListView* list_view_;
    StatusStrip* status_strip_;
    EventHandler on_event_;
    CommandAvailable command_available_;
    CommandUnderWay command_under_way_;
    // Kept by key as the user opens and selects: once the tree data is replaced, the view's
    // own indexes no longer say which nodes they were.
    std::set<core::TreeKey> open_folders_;
    std::vector<core::TreeKey> tree_selection_;
    bool restoring_ = false; // set while the views are refilled, which the user did not do
    core::Drop drop_;        // the drop whose event is being raised
};

} // namespace ui
