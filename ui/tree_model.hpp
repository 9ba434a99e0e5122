#pragma once

#include "core/tree_data.hpp"

#include <QAbstractItemModel>
#include <string_view>

namespace ui {

// The folder tree's model, straight over the tree data: an index's internal id is its node's
// position in the node table, so nothing is copied. One column: the entry's name, with
// `folder_icon` or `file_icon` by its type value.
class TreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // The node's key, its full path, as a QByteArray of the path's own bytes: a name that is
    // not valid in the locale shows with replacement characters but keeps its key exact.
    static constexpr int KeyRole = Qt::UserRole;

    explicit TreeModel(const core::TreeData* tree, QObject* parent = nullptr);

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // Shows this tree data from now on; the same pointer again after its value was replaced.
    void setTree(const core::TreeData* tree);

    // The index of the node with this key, or an invalid index when there is none.
    QModelIndex indexForKey(std::string_view key) const;
    // The node an index stands for, or nothing for an index of another tree data.
    const core::Node* nodeAt(const QModelIndex& index) const;

private:
    const core::TreeData* tree_;
};

} // namespace ui
