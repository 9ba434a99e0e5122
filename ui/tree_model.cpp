#include "ui/tree_model.hpp"

#include "ui/icons.hpp"
#include "ui/path_text.hpp"

#include <QByteArray>

namespace ui {

TreeModel::TreeModel(const core::TreeData* tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree) {}

const core::Node* TreeModel::nodeAt(const QModelIndex& index) const {
    if (tree_ == nullptr) {
        return nullptr;
    }
    // An invalid index is the root; an id past the table can only come from an index kept
    // across a replacement of the tree data.
    const std::size_t at = index.isValid() ? static_cast<std::size_t>(index.internalId()) : 0;
    return at < tree_->size() ? &tree_->node(at) : nullptr;
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex& parent) const {
    const core::Node* node = nodeAt(parent);
    if (node == nullptr || row < 0 || column != 0 ||
        static_cast<std::size_t>(row) >= node->children.size()) {
        return {};
    }
    return createIndex(row, 0,
                       static_cast<quintptr>(node->children[static_cast<std::size_t>(row)]));
}

QModelIndex TreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) {
        return {};
    }
    const core::Node* node = nodeAt(child);
    if (node == nullptr || node->parent == 0) {
        return {};
    }
    const core::Node& parent_node = tree_->node(node->parent);
    return createIndex(static_cast<int>(parent_node.row), 0, static_cast<quintptr>(node->parent));
}

int TreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) {
        return 0;
    }
    const core::Node* node = nodeAt(parent);
    return node == nullptr ? 0 : static_cast<int>(node->children.size());
}

int TreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant TreeModel::data(const QModelIndex& index, int role) const {
    const core::Node* node = index.isValid() ? nodeAt(index) : nullptr;
    if (node == nullptr) {
        return {};
    }
    switch (role) {
    case Qt::DisplayRole:
        return qtPathText(node->text);
    case Qt::DecorationRole:
        return node->isDir() ? folderIcon() : fileIcon();
    case KeyRole:
        return QByteArray(node->key.data(), static_cast<qsizetype>(node->key.size()));
    default:
        return {};
    }
}

Qt::ItemFlags TreeModel::flags(const QModelIndex& index) const {
    const core::Node* node = index.isValid() ? nodeAt(index) : nullptr;
    if (node == nullptr) {
        return Qt::NoItemFlags;
    }
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!node->isDir()) {
        flags |= Qt::ItemNeverHasChildren;
    }
    return flags;
}

void TreeModel::setTree(const core::TreeData* tree) {
    beginResetModel();
    tree_ = tree;
    endResetModel();
}

QModelIndex TreeModel::indexForKey(std::string_view key) const {
    const core::Node* node = tree_ == nullptr ? nullptr : tree_->find(key);
    if (node == nullptr || node == &tree_->node(0)) {
        return {};
    }
    const auto at = static_cast<quintptr>(node - tree_->nodes().data());
    return createIndex(static_cast<int>(node->row), 0, at);
}

} // namespace ui
