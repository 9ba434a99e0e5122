#include "ui/main_window.hpp"

#include "core/history.hpp"
#include "ui/blank_label_access.hpp"
#include "ui/commands.hpp"
#include "ui/file_tree_view.hpp"
#include "ui/list_model.hpp"
#include "ui/path_text.hpp"
#include "ui/row_list_view.hpp"
#include "ui/status_strip.hpp"
#include "ui/tree_model.hpp"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace ui {

namespace {

constexpr int TREE_COLUMNS = 30;
constexpr int TREE_ROWS = 20;
constexpr int LIST_COLUMNS = 54;
constexpr int LIST_ROWS = 20;
constexpr int ICON_SIZE = 16;
constexpr qsizetype SPACER_BLANKS = 126;
constexpr int FOLDER_OPENS_UNDER_DRAG_MS = 700;

// An item view that asks for room for a number of characters by a number of lines, each line
// as high as the style makes an item with a line of text and, in the tree, an icon.
template <class View> class SizedView : public View {
public:
    SizedView(int columns, int rows, bool with_icon)
        : columns_(columns), rows_(rows), with_icon_(with_icon) {}

    QSize sizeHint() const override {
        QStyleOptionViewItem item;
        this->initViewItemOption(&item);
        item.features = QStyleOptionViewItem::HasDisplay;
        item.text = QStringLiteral("Xg");
        if (with_icon_) {
            item.features |= QStyleOptionViewItem::HasDecoration;
            item.decorationSize = QSize(ICON_SIZE, ICON_SIZE);
        }
        const int line =
            this->style()->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), this).height();
        const int frame = 2 * this->frameWidth();
        return {this->fontMetrics().averageCharWidth() * columns_ + frame +
                    this->verticalScrollBar()->sizeHint().width(),
                line * rows_ + frame};
    }

private:
    int columns_;
    int rows_;
    bool with_icon_;
};

QString qtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The tree's header, never shown: its sections take no room of their own. The style would
// measure each in a bold font, whose loading alone is a noticeable part of start-up.
class HiddenHeader : public QHeaderView {
public:
    explicit HiddenHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    QSize sectionSizeFromContents(int /*logical_index*/) const override { return {}; }
};

// A group box that draws its own frame. The style draws it from an image resource, and reading
// the first image loads every image plugin on the machine and starts painting threads, which
// made up a good part of the time from start to the window shown.
class FramedGroup : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const QRect label =
            style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
        // The caption stands above the frame, at its left edge, as the style draws it.
        QRect frame =
            style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxFrame, this);
        const QRect caption(frame.left(), label.top(), label.width(), label.height());
        frame.setTop(label.bottom() + CAPTION_GAP);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor window = palette().color(QPalette::Window);
        painter.setPen(window.darker(FRAME_OUTLINE_DARKER));
        painter.setBrush(window.darker(FRAME_FILL_DARKER));
        painter.drawRoundedRect(QRectF(frame).adjusted(0.5, 0.5, -0.5, -0.5), FRAME_RADIUS,
                                FRAME_RADIUS);
        style()->drawItemText(&painter, caption,
                              Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), title(), QPalette::WindowText);
    }

private:
    static constexpr int FRAME_OUTLINE_DARKER = 125; // percent, as QColor::darker takes it
    static constexpr int FRAME_FILL_DARKER = 104;
    static constexpr qreal FRAME_RADIUS = 2.0;
    static constexpr int CAPTION_GAP = 4;
};

QGroupBox* buttonGroup(const QString& caption, const QString& tooltip,
                       const std::vector<QPushButton*>& buttons) {
    auto* group = new FramedGroup(caption);
    group->setToolTip(tooltip);
    auto* layout = new QVBoxLayout(group);
    layout->addStretch();
    for (QPushButton* button : buttons) {
        layout->addWidget(button, 0, Qt::AlignHCenter);
    }
    layout->addStretch();
    return group;
}

} // namespace

MainWindow::MainWindow(const core::TreeKey& root_path, const core::TreeData* tree,
                       const midi::RowList* rows, QWidget* parent)
    : QWidget(parent), tree_(tree), tree_model_(new TreeModel(tree, this)),
      list_model_(new RowListModel(rows, this)),
      tree_view_(new SizedView<FileTreeView>(TREE_COLUMNS, TREE_ROWS, true)),
      list_view_(new SizedView<RowListView>(LIST_COLUMNS, LIST_ROWS, false)),
      status_strip_(new StatusStrip) {
    setWindowTitle(QStringLiteral("Editor for Sorvane SDcard files"));

    auto makeButton = [this](const QString& caption, std::string_view key, const QString& tooltip) {
        auto* button = new QPushButton(caption);
        button->setObjectName(qtText(key));
        // The group's text comes first so that it stays in sight over the group's buttons.
        button->setToolTip(tooltip);
        connect(button, &QPushButton::clicked, this, [this, key] { raiseEvent(key); });
        return button;
    };
    auto makeButtons = [&makeButton](Buttons row, const QString& group_tooltip) {
        std::vector<QPushButton*> buttons;
        for (const Command* command : buttonsIn(row)) {
            QString tooltip = group_tooltip;
            if (const std::string keys = keysText(command->event); !keys.empty()) {
                tooltip += QStringLiteral(" (") + qtText(keys) + QStringLiteral(")");
            }
            auto* button = makeButton(qtText(command->button), command->event, tooltip);
            button->setAccessibleDescription(tooltip);
            buttons.push_back(button);
        }
        return buttons;
    };
    const QString file_tooltip = QStringLiteral("Select a file or folder, then click button");
    const QString row_tooltip = QStringLiteral("Select a row, then click button");

    auto* title = new QLabel(qtPathText(root_path));
    title->setObjectName(qtText(core::events::TITLE));
    title->setTextFormat(Qt::PlainText);

    tree_view_->setObjectName(qtText(core::events::TREE));
    tree_view_->setHeader(new HiddenHeader(tree_view_));
    tree_view_->setModel(tree_model_);
    tree_view_->setHeaderHidden(true);
    tree_view_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_view_->setIconSize(QSize(ICON_SIZE, ICON_SIZE));
    tree_view_->setUniformRowHeights(true);
    // One column as wide as its longest shown name; a longer one scrolls sideways.
    // The hidden header's own minimum would be measured from the font's widest glyph, which
    // loads every fallback font at start-up; the column is as wide as its names anyway.
    tree_view_->header()->setMinimumSectionSize(ICON_SIZE);
    tree_view_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree_view_->header()->setStretchLastSection(false);
    connect(tree_view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::treeSelectionChanged);
    connect(tree_view_, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { open_folders_.insert(TreeModel::keyAt(index)); });
    connect(tree_view_, &QTreeView::collapsed, this,
            [this](const QModelIndex& index) { open_folders_.erase(TreeModel::keyAt(index)); });
    tree_view_->setDragDropMode(QAbstractItemView::DragDrop);
    tree_view_->setDefaultDropAction(Qt::MoveAction);
    tree_view_->setDropIndicatorShown(true);
    tree_view_->setAutoExpandDelay(FOLDER_OPENS_UNDER_DRAG_MS);
    connect(tree_model_, &TreeModel::fileDropped, this,
            [this](const core::Drop& drop) { raiseDrop(core::events::DROP_FILE, drop); });
    connect(tree_model_, &TreeModel::filesDropped, this,
            [this](const core::Drop& drop) { raiseDrop(core::events::DROP_FILES, drop); });

    list_view_->setObjectName(qtText(core::events::LIST));
    list_view_->setModel(list_model_);
    // Every line is as high as the first, so a million rows need no measuring.
    list_view_->setUniformItemSizes(true);
    list_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_view_->setDragDropMode(QAbstractItemView::InternalMove);
    list_view_->setDefaultDropAction(Qt::MoveAction);
    list_view_->setDropIndicatorShown(true);
    connect(list_model_, &RowListModel::rowDropped, this,
            [this](const core::Drop& drop) { raiseDrop(core::events::DROP_ROW, drop); });
    connect(list_view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::listSelectionChanged);

    auto* middle = new QHBoxLayout;
    // "&&" shows one "&": a single one would mark the next letter as a shortcut.
    const auto file_buttons = makeButtons(Buttons::File, file_tooltip);
    const auto row_buttons = makeButtons(Buttons::Row, row_tooltip);
    middle->addWidget(buttonGroup(QStringLiteral("File && Folder"), file_tooltip, file_buttons));
    middle->addWidget(tree_view_);
    middle->addWidget(list_view_);
    middle->addWidget(buttonGroup(QStringLiteral("Row"), row_tooltip, row_buttons));

    auto* spacer = new QLabel(QString(SPACER_BLANKS, QLatin1Char(' ')));
    spacer->setObjectName(QStringLiteral("bottomSpacer"));
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    leaveNamelessWhileBlank(*spacer);
    std::vector<QPushButton*> bottom_buttons;
    for (const Command* command : buttonsIn(Buttons::Bottom)) {
        const QString caption = qtText(command->button);
        bottom_buttons.push_back(
            makeButton(caption, command->event,
                       caption + QStringLiteral(" (") + qtText(keysText(command->event)) + u')'));
    }
    auto* quit = bottom_buttons[0];
    auto* save = bottom_buttons[1];
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(quit);
    bottom->addWidget(spacer);
    bottom->addWidget(save);

    tree_view_->setAccessibleName(QStringLiteral("Folders and files on the card"));
    list_view_->setAccessibleName(QStringLiteral("Rows of the command file"));
    title->setAccessibleDescription(QStringLiteral("The folder shown"));
    bindKeys();
    makeContextMenu(Menu::Tree, tree_view_);
    makeContextMenu(Menu::List, list_view_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(middle);
    layout->addLayout(bottom);
    layout->addWidget(status_strip_);
    // The window is as large as its contents ask, also where that is more of the screen
    // than Qt gives a new window by itself.
    resize(sizeHint());

    // Tab goes through the window as it is laid out: left to right, then the bottom row.
    std::vector<QWidget*> tab_order(file_buttons.begin(), file_buttons.end());
    tab_order.push_back(tree_view_);
    tab_order.push_back(list_view_);
    tab_order.insert(tab_order.end(), row_buttons.begin(), row_buttons.end());
    tab_order.push_back(quit);
    tab_order.push_back(save);
    for (std::size_t i = 1; i < tab_order.size(); ++i) {
        setTabOrder(tab_order[i - 1], tab_order[i]);
    }
}

MainWindow::~MainWindow() = default;

void MainWindow::bindKeys() {
    // One shortcut for a key in one place: two would make Qt refuse both as ambiguous. Where two
    // commands have it, the selection says which one it raises.
    struct Binding {
        QWidget* owner;
        Qt::ShortcutContext context;
        std::string_view keys;
        std::string_view event;         // with one row selected, or none
        std::string_view several_event; // with more than one, where another command has the key
    };
    std::vector<Binding> bindings;
    for (const Command& command : COMMANDS) {
        QWidget* owner = this;
        Qt::ShortcutContext context = Qt::WindowShortcut;
        if (command.scope != KeyScope::Window) {
            owner = command.scope == KeyScope::Tree ? static_cast<QWidget*>(tree_view_)
                                                    : static_cast<QWidget*>(list_view_);
            context = Qt::WidgetShortcut;
        }
        for (const std::string_view keys : command.keys) {
            if (keys.empty()) {
                continue;
            }
            auto same = std::find_if(bindings.begin(), bindings.end(), [&](const Binding& bound) {
                return bound.owner == owner && bound.keys == keys;
            });
            if (same == bindings.end()) {
                same = bindings.insert(bindings.end(), {owner, context, keys, {}, {}});
            }
            (command.several_rows ? same->several_event : same->event) = command.event;
        }
    }
    for (const Binding& binding : bindings) {
        auto* shortcut = new QShortcut(QKeySequence(qtText(binding.keys)), binding.owner);
        shortcut->setContext(binding.context);
        const std::string_view event =
            binding.event.empty() ? binding.several_event : binding.event;
        const std::string_view several =
            binding.several_event.empty() ? event : binding.several_event;
        // Named for the event it raises, so that what the keys raise can be read back.
        shortcut->setObjectName(qtText(event));
        connect(shortcut, &QShortcut::activated, this, [this, event, several] {
            raiseEvent(several != event && selectedRowCount() > 1 ? several : event);
        });
    }
}

namespace {

// A menu item's text: the caption, and the command's first key in the menu's key column. The
// key is shown but not bound again: a second binding of the same key would make Qt refuse both
// as ambiguous.
QString menuText(const Command& command, std::string_view caption) {
    QString text = qtText(caption);
    if (!command.keys.front().empty()) {
        text +=
            u'\t' + QKeySequence(qtText(command.keys.front())).toString(QKeySequence::NativeText);
    }
    return text;
}

} // namespace

void MainWindow::makeContextMenu(Menu which, QAbstractItemView* view) {
    auto* menu = new QMenu(this);
    std::optional<int> group;
    std::vector<std::pair<QAction*, const Command*>> items;
    for (const Command& command : COMMANDS) {
        if (command.menu != which) {
            continue;
        }
        if (group && *group != command.group) {
            menu->addSeparator();
        }
        group = command.group;
        QAction* action = menu->addAction(menuText(command, command.caption));
        action->setObjectName(qtText(command.event));
        items.emplace_back(action, &command);
        const std::string_view event = command.event;
        connect(action, &QAction::triggered, this, [this, event] { raiseEvent(event); });
    }
    connect(menu, &QMenu::aboutToShow, this, [this, items] {
        for (const auto& [action, command] : items) {
            action->setEnabled(!command_available_ || command_available_(command->event));
            if (!command->other_caption.empty()) {
                const bool under_way = command_under_way_ && command_under_way_(command->event);
                action->setText(
                    menuText(*command, under_way ? command->other_caption : command->caption));
            }
        }
    });
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QWidget::customContextMenuRequested, this, [view, menu](const QPoint& pos) {
        // As a left click would: another row or node selected raises its view's event first.
        // On a row already selected the selection stays, for the commands on all of it.
        if (const QModelIndex index = view->indexAt(pos);
            index.isValid() && !view->selectionModel()->isSelected(index)) {
            view->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                               QItemSelectionModel::Rows);
        }
        menu->popup(view->viewport()->mapToGlobal(pos));
    });
}

void MainWindow::selectRow(std::size_t row) {
    if (row >= static_cast<std::size_t>(list_model_->rowCount())) {
        return;
    }
    const QScopedValueRollback restoring(restoring_, true);
    const QModelIndex index = list_model_->index(static_cast<int>(row));
    list_view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list_view_->scrollTo(index);
}

void MainWindow::selectRows(std::span<const std::size_t> rows) {
    const QScopedValueRollback restoring(restoring_, true);
    const auto count = static_cast<std::size_t>(list_model_->rowCount());
    QItemSelection selection;
    for (const core::RowRun& run : core::runsOf(rows)) {
        if (run.first >= count) {
            break;
        }
        const std::size_t last = std::min(run.first + run.count, count) - 1;
        selection.select(list_model_->index(static_cast<int>(run.first)),
                         list_model_->index(static_cast<int>(last)));
    }
    QItemSelectionModel* selected = list_view_->selectionModel();
    if (selection.isEmpty()) {
        selected->clearSelection();
        showSelectedCount();
        return;
    }
    const QModelIndex first = selection.front().topLeft();
    selected->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
    selected->select(selection, QItemSelectionModel::ClearAndSelect);
    list_view_->scrollTo(first);
    showSelectedCount();
}

void MainWindow::showSelectedCount() {
    status_strip_->showRowsSelected(selectedRowCount());
}

void MainWindow::showConsoleLine(std::string_view line) {
    status_strip_->showConsoleLine(line);
}

void MainWindow::showUnsavedChanges(std::string_view text) {
    status_strip_->showUnsavedChanges(text);
}

void MainWindow::showCaptureStatus(std::string_view text) {
    status_strip_->showCaptureStatus(text);
}

void MainWindow::setEventHandler(EventHandler handler) {
    on_event_ = std::move(handler);
}

void MainWindow::setCommandAvailable(CommandAvailable available) {
    command_available_ = std::move(available);
}

void MainWindow::setCommandUnderWay(CommandUnderWay under_way) {
    command_under_way_ = std::move(under_way);
}

void MainWindow::selectTreeNodeLater(const core::TreeKey& key) {
    QTimer::singleShot(0, this, [this, key] {
        const QModelIndex index = tree_model_->indexForKey(key);
        if (!index.isValid()) {
            return;
        }
        tree_view_->scrollTo(index);
        tree_view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                 QItemSelectionModel::Rows);
    });
}

void MainWindow::revealTreeNodeLater(const core::TreeKey& key) {
    QTimer::singleShot(0, this, [this, key] {
        const QModelIndex index = tree_model_->indexForKey(key);
        if (!index.isValid()) {
            return;
        }
        // Opening each folder records it as open, in the view's expanded handler, so that the
        // next rebuild keeps it open. The keyboard's place stays where it was: the Menu key
        // there would select the new node, and the list would go with it.
        for (QModelIndex folder = index.parent(); folder.isValid(); folder = folder.parent()) {
            tree_view_->setExpanded(folder, true);
        }
        tree_view_->scrollTo(index);
    });
}

void MainWindow::raiseEvent(std::string_view key) {
    if (on_event_) {
        on_event_(std::string(key));
    }
}

void MainWindow::raiseDrop(std::string_view key, const core::Drop& drop) {
    // The view reports the drop while the drag is still under way, and a program the files came
    // from waits for the answer: the handler, which may ask questions, runs once it is over.
    QTimer::singleShot(0, this, [this, key, drop] {
        drop_ = drop;
        raiseEvent(key);
        drop_ = {};
    });
}

core::Event MainWindow::eventFor(const std::string& key) const {
    return {key, selectedTreeKeys(), selectedRows(), drop_};
}

void MainWindow::closeEvent(QCloseEvent* event) {
    raiseEvent(core::events::WINDOW_CLOSED);
    event->accept();
}

void MainWindow::treeSelectionChanged() {
    tree_selection_.clear();
    for (const QModelIndex& index : tree_view_->selectionModel()->selectedRows()) {
        tree_selection_.push_back(TreeModel::keyAt(index));
    }
    if (!restoring_) {
        raiseEvent(core::events::TREE);
    }
}

void MainWindow::listSelectionChanged() {
    showSelectedCount();
    if (!restoring_) {
        raiseEvent(core::events::LIST);
    }
}

std::vector<core::TreeKey> MainWindow::selectedTreeKeys() const {
    return tree_selection_;
}

std::vector<std::pair<int, int>> MainWindow::selectedRowRuns() const {
    // Read off the selection's ranges, not row by row: all of a million rows are one range. A
    // selection built up by clicks may hold ranges that overlap.
    std::vector<std::pair<int, int>> ranges;
    for (const QItemSelectionRange& range : list_view_->selectionModel()->selection()) {
        if (range.isValid()) {
            ranges.emplace_back(range.top(), range.bottom());
        }
    }
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<int, int>> runs;
    for (const auto& [top, bottom] : ranges) {
        if (!runs.empty() && top <= runs.back().second + 1) {
            runs.back().second = std::max(runs.back().second, bottom);
        } else {
            runs.emplace_back(top, bottom);
        }
    }
    return runs;
}

std::size_t MainWindow::selectedRowCount() const {
    std::size_t count = 0;
    for (const auto& [top, bottom] : selectedRowRuns()) {
        count += static_cast<std::size_t>(bottom - top + 1);
    }
    return count;
}

std::vector<std::size_t> MainWindow::selectedRows() const {
    const auto runs = selectedRowRuns();
    std::vector<std::size_t> rows;
    std::size_t count = 0;
    for (const auto& [top, bottom] : runs) {
        count += static_cast<std::size_t>(bottom - top + 1);
    }
    rows.reserve(count);
    for (const auto& [top, bottom] : runs) {
        for (int row = top; row <= bottom; ++row) {
            rows.push_back(static_cast<std::size_t>(row));
        }
    }
    return rows;
}

void MainWindow::refreshList(std::optional<std::size_t> selected_row) {
    const QScopedValueRollback restoring(restoring_, true);
    list_model_->refresh();
    if (!selected_row || *selected_row >= static_cast<std::size_t>(list_model_->rowCount())) {
        showSelectedCount(); // the reset cleared the selection without a signal
        return;
    }
    const QModelIndex index = list_model_->index(static_cast<int>(*selected_row));
    list_view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list_view_->scrollTo(index);
}

void MainWindow::setTreeData(const core::TreeData* tree) {
    tree_ = tree;
    refreshTree();
}

void MainWindow::refreshTree() {
    const QScopedValueRollback restoring(restoring_, true);
    const std::set<core::TreeKey> open = std::move(open_folders_);
    open_folders_.clear();
    const std::vector<core::TreeKey> selected = tree_selection_;
    const int scrolled = tree_view_->verticalScrollBar()->value();

    tree_model_->setTree(tree_);
    // Opening a folder records it again, in the view's expanded handler.
    for (const core::TreeKey& key : open) {
        if (const QModelIndex index = tree_model_->indexForKey(key); index.isValid()) {
            tree_view_->setExpanded(index, true);
        }
    }
    tree_view_->doItemsLayout();
    tree_view_->verticalScrollBar()->setValue(scrolled);

    const auto still_there =
        std::find_if(selected.begin(), selected.end(), [this](const core::TreeKey& key) {
            return tree_model_->indexForKey(key).isValid();
        });
    if (still_there == selected.end()) {
        treeSelectionChanged(); // the model's reset cleared the selection without a signal
        return;
    }
    const QModelIndex index = tree_model_->indexForKey(*still_there);
    bool in_sight = true;
    for (QModelIndex folder = index.parent(); folder.isValid(); folder = folder.parent()) {
        in_sight = in_sight && tree_view_->isExpanded(folder);
    }
    // Making a node current scrolls to it, and scrolling to a node in a closed folder opens
    // the folder: one out of sight is selected only.
    const auto how = QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    if (in_sight) {
        tree_view_->selectionModel()->setCurrentIndex(index, how);
    } else {
        tree_view_->selectionModel()->select(index, how);
    }
}

} // namespace ui
