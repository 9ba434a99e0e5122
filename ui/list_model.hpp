#pragma once

#include "midi/rows.hpp"

#include <QAbstractListModel>

namespace ui {

// The list box's model: one line per row of the row list, made when the view asks for it, so a
// list of a million rows costs no more than the rows in view.
class RowListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit RowListModel(const midi::RowList* rows, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The row list changed (or was replaced in place): show it whole again.
    void refresh();

private:
    const midi::RowList* rows_;
};

} // namespace ui
