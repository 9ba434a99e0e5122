#pragma once

#include "core/state.hpp"
#include "midi/rows.hpp"

#include <QAbstractListModel>

namespace ui {

// The list box's model: one line per row of the row list, made when the view asks for it, so a
// list of a million rows costs no more than the rows in view. A row can be dragged to another
// place of the list; the model only reports the drop, and the row list stays its caller's.
class RowListModel : public QAbstractListModel {
    Q_OBJECT

public:
    // The dragged rows: their positions as decimal text, in list order, with commas between.
    static constexpr QLatin1StringView ROW_MIME_TYPE{"application/x-sorvane-editor-row"};

    explicit RowListModel(const midi::RowList* rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    Qt::DropActions supportedDropActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    // Reports the drop as rowDropped and returns true; the list itself stays as it is. After a
    // move the view asks the model to move or remove the dragged rows itself: moveRows and
    // removeRows stay unimplemented, so that the handler's move is the only one.
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

    // The row list changed (or was replaced in place): show it whole again.
    void refresh();

signals:
    // A row was let go at another place: drop.row is where it was, drop.target_row the place
    // it takes, as Move Row numbers it. Rows dragged together are let go as a block: drop.rows
    // holds them, and drop.target_row is where the first of them goes.
    void rowDropped(const core::Drop& drop);

private:
    // The dragged rows and the place they would take, for a drop that moves them.
    std::optional<core::Drop> rowDrop(const QMimeData* data, Qt::DropAction action, int row,
                                      const QModelIndex& parent) const;

private:
    const midi::RowList* rows_;
};

} // namespace ui
