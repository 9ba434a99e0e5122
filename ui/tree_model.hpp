#pragma once

#include "core/state.hpp"
#include "core/tree_data.hpp"

#include <QAbstractItemModel>
#include <string_view>

namespace ui {

// The folder tree's model, straight over the tree data: an index's internal id is its node's
// position in the node table, so nothing is copied. One column: the entry's name, with
// `folder_icon` or `file_icon` by its type value. A file can be dragged onto a node, and files
// from another program dropped on one; the model only reports the drop and changes nothing.
class TreeModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // The node's key, its full path, as a QByteArray of the path's own bytes: a name that is
    // not valid in the locale shows with replacement characters but keeps its key exact.
    static constexpr int KeyRole = Qt::UserRole;
    // A file dragged within the tree: its key.
    static constexpr QLatin1StringView KEY_MIME_TYPE{"application/x-sorvane-editor-tree-key"};

    explicit TreeModel(const core::TreeData* tree, QObject* parent = nullptr);

    QModelIndex index(int row, int column,
                      const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // A file of the tree is moved; files from another program are copied.
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // Reports the drop as fileDropped or filesDropped, onto the node parent (the root when
    // invalid), and returns true; nothing on disk changes here. removeRows stays unimplemented:
    // after a move the view asks the model to remove the dragged node.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // Shows this tree data from now on; the same pointer again after its value was replaced.
    void setTree(const core::TreeData* tree);

    // The index of the node with this key, or an invalid index when there is none.
    QModelIndex indexForKey(const core::TreeKey& key) const;
    // The key of the node at index, from its KeyRole.
    static core::TreeKey keyAt(const QModelIndex& index);
    // The node an index stands for, or nothing for an index of another tree data.
    const core::Node* nodeAt(const QModelIndex& index) const;

signals:
    // A file of the tree (drop.dragged_key) or files from another program (drop.paths) let go
    // on the node keyed drop.target_key.
    void fileDropped(const core::Drop& drop);
    void filesDropped(const core::Drop& drop);

private:
    enum class DropKind { None, File, Files };
    static DropKind dropKind(const QMimeData* data, Qt::DropAction action);

    const core::TreeData* tree_;
};

} // namespace ui
