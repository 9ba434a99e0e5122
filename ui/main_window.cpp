#include "ui/main_window.hpp"

#include "ui/list_model.hpp"
#include "ui/path_text.hpp"
#include "ui/row_list_view.hpp"
#include "ui/tree_model.hpp"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

namespace ui {

namespace {

struct ButtonKey {
    const char* caption;
    const char* key;
};

constexpr std::array<ButtonKey, 6> FILE_BUTTONS{{
    {"New Folder", "_NewFolder_"},
    {"New File", "_NewFile_"},
    {"Rename", "_RenameFile_"},
    {"Move", "_MoveFile_"},
    {"Copy", "_CopyFile_"},
    {"Delete", "_DeleteFile_"},
}};

constexpr std::array<ButtonKey, 5> ROW_BUTTONS{{
    {"Edit", "_EditRow_"},
    {"New", "_NewRow_"},
    {"Move", "_MoveRow_"},
    {"Copy", "_CopyRow_"},
    {"Delete", "_DeleteRow_"},
}};

constexpr int TREE_COLUMNS = 30;
constexpr int TREE_ROWS = 20;
constexpr int LIST_COLUMNS = 54;
constexpr int LIST_ROWS = 20;
constexpr int ICON_SIZE = 16;
constexpr qsizetype SPACER_BLANKS = 126;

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

QGroupBox* buttonGroup(const QString& caption, const QString& tooltip,
                       const std::vector<QPushButton*>& buttons) {
    auto* group = new QGroupBox(caption);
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

MainWindow::MainWindow(std::string_view root_path, const tree::TreeData* tree,
                       const midi::RowList* rows, QWidget* parent)
    : QWidget(parent), tree_(tree), tree_model_(new TreeModel(tree, this)),
      list_model_(new RowListModel(rows, this)),
      tree_view_(new SizedView<QTreeView>(TREE_COLUMNS, TREE_ROWS, true)),
      list_view_(new SizedView<RowListView>(LIST_COLUMNS, LIST_ROWS, false)) {
    setWindowTitle(QStringLiteral("Editor for Sorvane SDcard files"));

    auto makeButton = [this](const QString& caption, const char* key) {
        auto* button = new QPushButton(caption);
        button->setObjectName(QString::fromUtf8(key));
        connect(button, &QPushButton::clicked, this, [this, key] { raiseEvent(key); });
        return button;
    };
    auto makeButtons = [&makeButton](const auto& table) {
        std::vector<QPushButton*> buttons;
        for (const ButtonKey& entry : table) {
            buttons.push_back(makeButton(QString::fromUtf8(entry.caption), entry.key));
        }
        return buttons;
    };

    auto* title = new QLabel(qtPathText(root_path));
    title->setObjectName(QStringLiteral("_Title_"));
    title->setTextFormat(Qt::PlainText);

    tree_view_->setObjectName(qtText(TREE_EVENT));
    tree_view_->setModel(tree_model_);
    tree_view_->setHeaderHidden(true);
    tree_view_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_view_->setIconSize(QSize(ICON_SIZE, ICON_SIZE));
    tree_view_->setUniformRowHeights(true);
    // One column as wide as its longest shown name; a longer one scrolls sideways.
    tree_view_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree_view_->header()->setStretchLastSection(false);
    connect(tree_view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::treeSelectionChanged);
    connect(tree_view_, &QTreeView::expanded, this, [this](const QModelIndex& index) {
        open_folders_.insert(index.data(TreeModel::KeyRole).toByteArray().toStdString());
    });
    connect(tree_view_, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        open_folders_.erase(index.data(TreeModel::KeyRole).toByteArray().toStdString());
    });

    list_view_->setObjectName(qtText(LIST_EVENT));
    list_view_->setModel(list_model_);
    // Every line is as high as the first, so a million rows need no measuring.
    list_view_->setUniformItemSizes(true);
    list_view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(list_view_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &MainWindow::listSelectionChanged);

    auto* middle = new QHBoxLayout;
    // "&&" shows one "&": a single one would mark the next letter as a shortcut.
    middle->addWidget(buttonGroup(QStringLiteral("File && Folder"),
                                  QStringLiteral("Select a file or folder, then click button"),
                                  makeButtons(FILE_BUTTONS)));
    middle->addWidget(tree_view_);
    middle->addWidget(list_view_);
    middle->addWidget(buttonGroup(QStringLiteral("Row"),
                                  QStringLiteral("Select a row, then click button"),
                                  makeButtons(ROW_BUTTONS)));

    auto* spacer = new QLabel(QString(SPACER_BLANKS, QLatin1Char(' ')));
    spacer->setObjectName(QStringLiteral("bottomSpacer"));
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(makeButton(QStringLiteral("Quit"), "Quit"));
    bottom->addWidget(spacer);
    bottom->addWidget(makeButton(QStringLiteral("Save File"), "Save File"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(middle);
    layout->addLayout(bottom);
    // The window is as large as its contents ask, also where that is more of the screen
    // than Qt gives a new window by itself.
    resize(sizeHint());
}

MainWindow::~MainWindow() = default;

void MainWindow::setEventHandler(EventHandler handler) {
    on_event_ = std::move(handler);
}

void MainWindow::raiseEvent(std::string_view key) {
    if (on_event_) {
        on_event_(std::string(key));
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    raiseEvent(WINDOW_CLOSED);
    event->accept();
}

void MainWindow::treeSelectionChanged() {
    tree_selection_.clear();
    for (const QModelIndex& index : tree_view_->selectionModel()->selectedRows()) {
        tree_selection_.push_back(index.data(TreeModel::KeyRole).toByteArray().toStdString());
    }
    if (!restoring_) {
        raiseEvent(TREE_EVENT);
    }
}

void MainWindow::listSelectionChanged() {
    if (!restoring_) {
        raiseEvent(LIST_EVENT);
    }
}

std::vector<std::string> MainWindow::selectedTreeKeys() const {
    return tree_selection_;
}

std::vector<std::size_t> MainWindow::selectedRows() const {
    std::vector<std::size_t> rows;
    for (const QModelIndex& index : list_view_->selectionModel()->selectedRows()) {
        rows.push_back(static_cast<std::size_t>(index.row()));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void MainWindow::refreshList(std::optional<std::size_t> selected_row) {
    const QScopedValueRollback restoring(restoring_, true);
    list_model_->refresh();
    if (!selected_row || *selected_row >= static_cast<std::size_t>(list_model_->rowCount())) {
        return;
    }
    const QModelIndex index = list_model_->index(static_cast<int>(*selected_row));
    list_view_->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list_view_->scrollTo(index);
}

void MainWindow::setTreeData(const tree::TreeData* tree) {
    tree_ = tree;
    refreshTree();
}

void MainWindow::refreshTree() {
    const QScopedValueRollback restoring(restoring_, true);
    const std::set<std::string> open = std::move(open_folders_);
    open_folders_.clear();
    const std::vector<std::string> selected = tree_selection_;
    const int scrolled = tree_view_->verticalScrollBar()->value();

    tree_model_->setTree(tree_);
    // Opening a folder records it again, in the view's expanded handler.
    for (const std::string& key : open) {
        if (const QModelIndex index = tree_model_->indexForKey(key); index.isValid()) {
            tree_view_->setExpanded(index, true);
        }
    }
    tree_view_->doItemsLayout();
    tree_view_->verticalScrollBar()->setValue(scrolled);

    const auto still_there =
        std::find_if(selected.begin(), selected.end(), [this](const std::string& key) {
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
