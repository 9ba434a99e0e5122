#include "ui/list_model.hpp"

#include <algorithm>
#include <limits>

namespace ui {

RowListModel::RowListModel(const midi::RowList* rows, QObject* parent)
    : QAbstractListModel(parent), rows_(rows) {}

int RowListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || rows_ == nullptr) {
        return 0;
    }
    // The view counts rows in int; a card file is far too small to reach the limit.
    constexpr auto most = static_cast<std::size_t>(std::numeric_limits<int>::max());
    return static_cast<int>(std::min(rows_->size(), most));
}

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const std::string_view text =
        midi::displayText((*rows_)[static_cast<std::size_t>(index.row())]);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void RowListModel::refresh() {
    beginResetModel();
    endResetModel();
}

} // namespace ui
