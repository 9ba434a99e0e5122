#include "ui/list_model.hpp"

#include "midi/writer.hpp"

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

namespace {

// "Row 3: 90 3C 64 (144 60 100)": the bytes the row is saved as.
QString rowToolTip(std::size_t position, const midi::Row& row) {
    std::vector<std::uint8_t> bytes;
    midi::appendEncodedRow(bytes, row);
    const QByteArray encoded(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
    QStringList decimal;
    for (const std::uint8_t byte : bytes) {
        decimal << QString::number(byte);
    }
    return QStringLiteral("Row %1: %2 (%3)")
        .arg(static_cast<qulonglong>(position + 1))
        .arg(QString::fromLatin1(encoded.toHex(' ').toUpper()), decimal.join(QLatin1Char(' ')));
}

} // namespace

QVariant RowListModel::data(const QModelIndex& index, int role) const {
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole) ||
        !checkIndex(index, CheckIndexOption::IndexIsValid)) {
        return {};
    }
    const auto position = static_cast<std::size_t>(index.row());
    const midi::Row& row = (*rows_)[position];
    if (role == Qt::ToolTipRole) {
        return rowToolTip(position, row);
    }
    const std::string_view text = midi::displayText(row);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void RowListModel::refresh() {
    beginResetModel();
    endResetModel();
}

} // namespace ui
