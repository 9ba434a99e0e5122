#include "core/history.hpp"

#include <algorithm>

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

void RowHistory::record(RowChange change) {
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

// Makes a change, or takes it back when backwards is set.
std::optional<std::size_t> apply(midi::RowList& rows, const RowChange& change, bool backwards) {
    using Kind = RowChange::Kind;
    const auto at = [&](std::size_t position) {
        return rows.begin() + static_cast<std::ptrdiff_t>(position);
    };
    Kind kind = change.kind;
    if (backwards && kind == Kind::Insert) {
        kind = Kind::Erase;
    } else if (backwards && kind == Kind::Erase) {
        kind = Kind::Insert;
    }
    switch (kind) {
    case Kind::Insert:
        rows.insert(at(change.position), change.row);
        return change.position;
    case Kind::Erase:
        rows.erase(at(change.position));
        return nearestRow(rows, change.position);
    case Kind::Replace:
        rows[change.position] = backwards ? change.row : change.other;
        return change.position;
    case Kind::InsertRun:
        if (backwards) {
            rows.erase(at(change.position), at(change.position + change.run.size()));
            return nearestRow(rows, change.position == 0 ? 0 : change.position - 1);
        }
        rows.insert(at(change.position), change.run.begin(), change.run.end());
        return change.position + change.run.size() - 1;
    case Kind::Move:
        if (backwards) {
            moveRowInList(rows, change.target, change.position);
            return change.position;
        }
        moveRowInList(rows, change.position, change.target);
        return change.target;
    }
    return std::nullopt;
}

} // namespace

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
