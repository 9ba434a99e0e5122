/*
 * Presents rows owned elsewhere to a Qt view and turns drags among them into move requests. The
 * rows are read through one pointer on each call and never changed here, so refresh() has to
 * follow a change to them. A drag travels as text: mimeData writes the positions, and rowDrop
 * reads them back, checks them against the present list and works out where the block lands. The
 * check while hovering and the drop itself share rowDrop, so they agree.
 */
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
    // The list is flat, so a row has no children; with no row list the model is empty.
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
    // checkIndex also turns away a row at or past rowCount(), so a null row list is never
    // dereferenced below.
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
    // A row takes drops as well, which is how rowDrop gets a valid parent.
    return QAbstractListModel::flags(index) | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions RowListModel::supportedDropActions() const {
    return Qt::MoveAction;
}

QStringList RowListModel::mimeTypes() const {
    return {ROW_MIME_TYPE};
}

QMimeData* RowListModel::mimeData(const QModelIndexList& indexes) const {
    std::vector<int> rows;
    for (const QModelIndex& index : indexes) {
        if (index.isValid()) {
            rows.push_back(index.row());
        }
    }
    // Null makes the view start no drag.
    if (rows.empty()) {
        return nullptr;
    }
    // Indexes may come in any order and repeat, while rowDrop accepts strictly rising positions
    // only: 7, 2, 5, 2 is sent as "2,5,7".
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    QByteArray positions;
    for (const int row : rows) {
        if (!positions.isEmpty()) {
            positions += ',';
        }
        positions += QByteArray::number(row);
    }
    auto* data = new QMimeData;
    data->setData(ROW_MIME_TYPE, positions);
    return data;
}

std::optional<core::Drop> RowListModel::rowDrop(const QMimeData* data, Qt::DropAction action,
                                                int row, const QModelIndex& parent) const {
    if (data == nullptr || action != Qt::MoveAction || !data->hasFormat(ROW_MIME_TYPE)) {
        return std::nullopt;
    }
    const auto count = static_cast<std::size_t>(rowCount());
    std::vector<std::size_t> dragged;
    for (const QByteArray& text : data->data(ROW_MIME_TYPE).split(',')) {
        bool is_number = false;
        const qulonglong position = text.toULongLong(&is_number);
        // Refuses positions past the end, repeats and wrong order. Empty data splits into one
        // empty text, which is no number, so dragged holds at least one row after the loop.
        if (!is_number || position >= count || (!dragged.empty() && position <= dragged.back())) {
            return std::nullopt;
        }
        dragged.push_back(static_cast<std::size_t>(position));
    }
    // Rows dragged from above a place leave it: the place moves up by as many.
    const auto above = [&dragged](std::size_t place) {
        return static_cast<std::size_t>(std::lower_bound(dragged.begin(), dragged.end(), place) -
                                        dragged.begin());
    };
    core::Drop drop;
    drop.row = dragged.front();
    if (parent.isValid()) {
        // Onto a row: the dragged rows take its place, after it when they come from above.
        const auto onto = static_cast<std::size_t>(parent.row());
        // Row 1 dropped onto row 3 gives 3 + 1 - 1 = 3; rows 1 and 2 onto row 4 give 5 - 2 = 3,
        // filling 3 and 4. Going up, no dragged row lies above the target, so nothing is
        // subtracted.
        drop.target_row = onto > drop.row ? onto + 1 - above(onto + 1) : onto;
    } else if (row < 0 || static_cast<std::size_t>(row) >= count) {
        // With 10 rows and 3 dragged the block starts at 7 and ends at 9.
        drop.target_row = count - dragged.size(); // below the last row
    } else {
        // Here row is the gap before that row: row 2 let go at gap 6 lands at 5.
        drop.target_row = static_cast<std::size_t>(row) - above(static_cast<std::size_t>(row));
    }
    // Rows 4, 5, 6 landing at 4 would change nothing, so the drop is refused. Rows 4 and 6 landing
    // at 4 still move, as the gap between them closes.
    const bool side_by_side = dragged.back() - dragged.front() + 1 == dragged.size();
    if (side_by_side && drop.target_row == drop.row) {
        return std::nullopt;
    }
    // Moved last, since the steps above still read dragged; for a single row, drop.rows is left
    // alone.
    if (dragged.size() > 1) {
        drop.rows = std::move(dragged);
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
    // The rows have already changed by now; the reset makes views read them anew and lose their
    // selection and current row.
    beginResetModel();
    endResetModel();
}

} // namespace ui
