#include "core/history.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace core {

void moveRowInList(midi::RowList& rows, std::size_t from, std::size_t to) {
    const auto from_it = rows.begin() + static_cast<std::ptrdiff_t>(from);
    const auto to_it = rows.begin() + static_cast<std::ptrdiff_t>(to);
    if (to < from) {
        std::rotate(to_it, from_it, from_it + 1);
    } else {
        std::rotate(from_it, from_it + 1, to_it + 1);
    }
}

namespace {

// Transform Rows hands its old rows over in room made for the rest of the list (tens of
// megabytes for one row changed near the top), their titles in blocks the list's rows share.
// A few rows of spare room past a long run are not worth moving it for.
void keepApart(midi::RowList& rows) {
    if (rows.capacity() - rows.size() > rows.size() / 16) {
        rows = midi::RowList(std::make_move_iterator(rows.begin()),
                             std::make_move_iterator(rows.end()));
    }
    midi::compactTitles(rows);
}

} // namespace

void RowHistory::record(RowChange change) {
    if (auto* run = std::get_if<row_change::ReplaceRun>(&change)) {
        keepApart(run->rows);
    }
    if (saved_ > done_) {
        saved_.reset();
    }
    changes_.resize(done_);
    changes_.push_back(std::move(change));
    done_ = changes_.size();
}

void RowHistory::clear() {
    changes_.clear();
    done_ = 0;
    saved_ = 0;
}

void RowHistory::markSaved() {
    saved_ = done_;
}

namespace {

std::optional<std::size_t> nearestRow(const midi::RowList& rows, std::size_t position) {
    if (rows.empty()) {
        return std::nullopt;
    }
    return std::min(position, rows.size() - 1);
}

template <class... Ways> struct Overloaded : Ways... { using Ways::operator()...; };
// Clang 14 does not deduce an aggregate's template arguments by itself.
template <class... Ways> Overloaded(Ways...) -> Overloaded<Ways...>;

// Makes a change, or takes it back when backwards is set; the row to select afterwards.
std::optional<std::size_t> apply(midi::RowList& rows, RowChange& change, bool backwards) {
    using namespace row_change;
    const auto at = [&](std::size_t position) {
        return rows.begin() + static_cast<std::ptrdiff_t>(position);
    };
    const auto insert = [&](std::size_t position, const midi::Row& row) {
        rows.insert(at(position), row);
        return std::optional(position);
    };
    const auto erase = [&](std::size_t position) {
        rows.erase(at(position));
        return nearestRow(rows, position);
    };
    const Overloaded make{
        [&](const Insert& insert_row) {
            return backwards ? erase(insert_row.position)
                             : insert(insert_row.position, insert_row.row);
        },
        [&](const Erase& erased) {
            return backwards ? insert(erased.position, erased.row) : erase(erased.position);
        },
        [&](const Replace& replace) {
            rows[replace.position] = backwards ? replace.before : replace.after;
            return std::optional(replace.position);
        },
        [&](ReplaceRun& run) {
            // Either way the list takes the rows it does not hold and the step the others; the
            // rows coming out may be the only ones left in a block made for them (Transform
            // Rows titles what it changed in a block of 64 KiB).
            std::swap_ranges(run.rows.begin(), run.rows.end(), at(run.position));
            midi::compactTitles(run.rows);
            return std::optional(run.position);
        },
        [&](const Move& move) {
            const auto [from, to] =
                backwards ? std::pair(move.to, move.from) : std::pair(move.from, move.to);
            moveRowInList(rows, from, to);
            return std::optional(to);
        },
        [&](const InsertRun& run) -> std::optional<std::size_t> {
            if (backwards) {
                rows.erase(at(run.position), at(run.position + run.rows.size()));
                return nearestRow(rows, run.position == 0 ? 0 : run.position - 1);
            }
            rows.insert(at(run.position), run.rows.begin(), run.rows.end());
            return run.position + run.rows.size() - 1;
        },
    };
    return std::visit(make, change);
}

} // namespace

std::size_t heldBytes(const RowChange& change) {
    using namespace row_change;
    midi::TitleBlockTally titles;
    std::size_t room = 0;
    const auto addRow = [&](const midi::Row& row) {
        if (const auto* command = std::get_if<midi::CommandRow>(&row)) {
            titles.add(command->title);
        }
    };
    const auto addRows = [&](const midi::RowList& rows) {
        room += rows.capacity() * sizeof(midi::Row);
        std::for_each(rows.begin(), rows.end(), addRow);
    };
    const Overloaded add{
        [&](const Insert& insert) { addRow(insert.row); },
        [&](const Erase& erase) { addRow(erase.row); },
        [&](const Replace& replace) {
            addRow(replace.before);
            addRow(replace.after);
        },
        [&](const ReplaceRun& run) { addRows(run.rows); },
        [](const Move&) {},
        [&](const InsertRun& run) { addRows(run.rows); },
    };
    std::visit(add, change);
    return room + titles.bytes();
}

std::optional<std::size_t> RowHistory::undo(midi::RowList& rows) {
    if (!canUndo()) {
        return std::nullopt;
    }
    --done_;
    return apply(rows, changes_[done_], true);
}

std::optional<std::size_t> RowHistory::redo(midi::RowList& rows) {
    if (!canRedo()) {
        return std::nullopt;
    }
    return apply(rows, changes_[done_++], false);
}

} // namespace core
