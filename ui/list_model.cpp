#include "ui/list_model.hpp"

#include "midi/names.hpp"
#include "midi/writer.hpp"

#include <QMimeData>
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

// "Row 3: 90 3C 64 (144 60 100)": the bytes the row is saved as; below them, for a Program
// Change or a drum's note, what General MIDI names the sound.
QString rowToolTip(std::size_t position, const midi::Row& row) {
    std::vector<std::uint8_t> bytes;
    midi::appendEncodedRow(bytes, row);
    const QByteArray encoded(reinterpret_cast<const char*>(bytes.data()),
                             static_cast<qsizetype>(bytes.size()));
    QStringList decimal;
    for (const std::uint8_t byte : bytes) {
        decimal << QString::number(byte);
    }
    QString tip =
        QStringLiteral("Row %1: %2 (%3)")
            .arg(static_cast<qulonglong>(position + 1))
            .arg(QString::fromLatin1(encoded.toHex(' ').toUpper()), decimal.join(QLatin1Char(' ')));
    if (const auto* command = std::get_if<midi::CommandRow>(&row)) {
        const std::string sound = midi::gmSoundLine(command->cmd, command->channel, command->data1);
        if (!sound.empty()) {
            tip += QLatin1Char('\n') + QString::fromStdString(sound);
        }
    }
    return tip;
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

Qt::ItemFlags RowListModel::flags(const QModelIndex& index) const {
    // Dropped on the empty space below the rows, a row goes to the end.
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled;
    }
    return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions RowListModel::supportedDropActions() const {
    return Qt::MoveAction;
}

QStringList RowListModel::mimeTypes() const {
    return {ROW_MIME_TYPE};
}

QMimeData* RowListModel::mimeData(const QModelIndexList& indexes) const {
    const auto dragged = std::find_if(indexes.begin(), indexes.end(),
                                      [](const QModelIndex& index) { return index.isValid(); });
    if (dragged == indexes.end()) {
        return nullptr;
    }
    auto* data = new QMimeData;
    data->setData(ROW_MIME_TYPE, QByteArray::number(dragged->row()));
    return data;
}

std::optional<core::Drop> RowListModel::rowDrop(const QMimeData* data, Qt::DropAction action,
                                                int row, const QModelIndex& parent) const {
    if (data == nullptr || action != Qt::MoveAction || !data->hasFormat(ROW_MIME_TYPE)) {
        return std::nullopt;
    }
    bool is_number = false;
    const qulonglong dragged = data->data(ROW_MIME_TYPE).toULongLong(&is_number);
    const auto count = static_cast<std::size_t>(rowCount());
    if (!is_number || dragged >= count) {
        return std::nullopt;
    }
    core::Drop drop;
    drop.row = static_cast<std::size_t>(dragged);
    if (parent.isValid()) {
        drop.target_row = static_cast<std::size_t>(parent.row()); // onto a row: it takes its place
    } else if (row < 0 || static_cast<std::size_t>(row) >= count) {
        drop.target_row = count - 1; // below the last row
    } else {
        // Between two rows, before `row`, which moves up by one when the dragged row leaves from
        // above it.
        const auto before = static_cast<std::size_t>(row);
        drop.target_row = drop.row < before ? before - 1 : before;
    }
    if (drop.target_row == drop.row) {
        return std::nullopt;
    }
    return drop;
}

bool RowListModel::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                   int /*column*/, const QModelIndex& parent) const {
    return rowDrop(data, action, row, parent).has_value();
}

bool RowListModel::dropMimeData(const QMimeData* data, Qt::DropAction action, int row,
                                int /*column*/, const QModelIndex& parent) {
    const auto drop = rowDrop(data, action, row, parent);
    if (!drop) {
        return false;
    }
    emit rowDropped(*drop);
    return true;
}

void RowListModel::refresh() {
    beginResetModel();
    endResetModel();
}

} // namespace ui
