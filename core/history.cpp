/*
 * Edits a row list in place and keeps the steps that undo and redo those edits. Scattered rows are
 * described as runs, which takeRows cuts out and putRowsBack restores, and the larger steps move
 * their rows between the list and the step instead of copying them. RowHistory keeps the steps in
 * one vector: those before done_ are made, those from done_ on can be redone. Steps hold bare
 * positions, so undo and redo must get the same list, in the state the last step left it.
 */
#include "core/history.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace core {

// Both positions must be inside the list, and to is where the row ends up. Moving 0 to 2 in a b c
// d gives b c a d; equal positions change nothing.
void moveRowInList(midi::RowList& rows, std::size_t from, std::size_t to) {
    const auto from_it = rows.begin() + static_cast<std::ptrdiff_t>(from);
    const auto to_it = rows.begin() + static_cast<std::ptrdiff_t>(to);
    if (to < from) {
        std::rotate(to_it, from_it, from_it + 1);
    } else {
        std::rotate(from_it, from_it + 1, to_it + 1);
    }
}

// Positions must ascend without duplicates: 2 3 4 7 gives a run of 3 from 2 and a run of 1 from 7.
// A repeated position would start a second run over the same row.
RowRuns runsOf(std::span<const std::size_t> positions) {
    RowRuns runs;
    for (const std::size_t position : positions) {
        if (!runs.empty() && runs.back().first + runs.back().count == position) {
            ++runs.back().count;
        } else {
            runs.push_back({position, 1});
        }
    }
    return runs;
}

std::vector<std::size_t> positionsOf(const RowRuns& runs) {
    std::vector<std::size_t> positions;
    positions.reserve(rowCount(runs));
    for (const RowRun& run : runs) {
        for (std::size_t at = run.first; at < run.first + run.count; ++at) {
            positions.push_back(at);
        }
    }
    return positions;
}

std::size_t rowCount(const RowRuns& runs) {
    std::size_t count = 0;
    for (const RowRun& run : runs) {
        count += run.count;
    }
    return count;
}

// Runs are positions in the list before anything is taken, ascending and not overlapping. Taking
// the runs 1-2 and 4 from a b c d e f returns b c e and leaves a d f.
midi::RowList takeRows(midi::RowList& rows, const RowRuns& runs) {
    // The whole list is handed over with its storage, without moving a row.
    if (runs.size() == 1 && runs.front().first == 0 && runs.front().count == rows.size()) {
        return std::exchange(rows, midi::RowList());
    }
    const auto at = [&](std::size_t position) {
        return rows.begin() + static_cast<std::ptrdiff_t>(position);
    };
    midi::RowList taken;
    taken.reserve(rowCount(runs));
    auto write = runs.empty() ? rows.end() : at(runs.front().first);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const auto run_end = at(runs[i].first + runs[i].count);
        taken.insert(taken.end(), std::make_move_iterator(at(runs[i].first)),
                     std::make_move_iterator(run_end));
        const auto next = i + 1 < runs.size() ? at(runs[i + 1].first) : rows.end();
        // Closes the gap by moving the rows between this run and the next down to write. In the
        // example d goes to 1 and f to 2, and the erase below drops everything from 3.
        write = std::move(run_end, next, write);
    }
    rows.erase(write, rows.end());
    return taken;
}

// The inverse of takeRows: runs are positions in the restored list, and their counts must add up
// to taken.size(). It works from the back, so that each row moves once and none is overwritten
// before it has moved.
void putRowsBack(midi::RowList& rows, const RowRuns& runs, midi::RowList& taken) {
    if (rows.empty()) {
        rows.swap(taken); // they were the whole list
        taken = midi::RowList();
        return;
    }
    std::size_t read = rows.size(); // the end of the rows that stayed, not yet in place
    rows.resize(rows.size() + taken.size());
    std::size_t write = rows.size();
    std::size_t from = taken.size();
    const auto at = [&](std::size_t position) {
        return rows.begin() + static_cast<std::ptrdiff_t>(position);
    };
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        // The rows that stay behind this run. Putting b c e back into a d f at 1-2 and 4: f goes
        // to 5, e to 4, d to 3, then b c to 1 and 2; a never moves.
        const std::size_t after = write - (run->first + run->count);
        std::move_backward(at(read - after), at(read), at(write));
        read -= after;
        std::move_backward(taken.begin() + static_cast<std::ptrdiff_t>(from - run->count),
                           taken.begin() + static_cast<std::ptrdiff_t>(from),
                           at(run->first + run->count));
        from -= run->count;
        write = run->first;
    }
    taken = midi::RowList();
}

// to counts in the list without the moved rows, and so is also where the block starts afterwards.
// Moving 1 and 3 of a b c d e to 0 leaves a c e for a moment, then gives b d a c e.
void moveRowsInList(midi::RowList& rows, const RowRuns& from, std::size_t to) {
    midi::RowList block = takeRows(rows, from);
    if (rows.empty()) {
        rows = std::move(block);
        return;
    }
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(to),
                std::make_move_iterator(block.begin()), std::make_move_iterator(block.end()));
}

namespace {

// Transform Rows hands its old rows over in room made for the rest of the list (tens of
// megabytes for one row changed near the top), their titles in blocks the list's rows share.
// A few rows of spare room past a long run are not worth moving it for.
void keepApart(midi::RowList& rows) {
    // For 1600 rows, more than 100 spare places cause the move into storage of the right size. For
    // fewer than 16 rows the quotient is 0, so a single spare place does.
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
    // Taken out in storage sized to them, or in the whole list's own: titles only may keep
    // more alive than the rows need.
    if (auto* erased = std::get_if<row_change::EraseRows>(&change)) {
        midi::compactTitles(erased->rows);
    }
    // The saved state lies among the undone steps that are about to be dropped. Saved at 5 and
    // undone to 3, two new steps would bring done_ back to 5 with different rows, and the list
    // would pass for saved. This has to come before done_ changes.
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
    // Equal to done_, so the list as it now stands counts as saved.
    saved_ = 0;
}

void RowHistory::markSaved() {
    // A number of steps, not a copy of the rows: undoing past this point and redoing back to it
    // reaches the saved state again.
    saved_ = done_;
}

namespace {

// After an erase the row that moved up into the position, or the last row when the end was erased:
// with 4 rows left, position 4 gives 3. An empty list gives nothing.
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
        // Copies the row, so that the step can insert it again after another undo or redo.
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
            // Since to is the row's final position, swapping the two is all it takes to go back.
            const auto [from, to] =
                backwards ? std::pair(move.to, move.from) : std::pair(move.from, move.to);
            moveRowInList(rows, from, to);
            return std::optional(to);
        },
        [&](InsertRun& run) -> std::optional<std::size_t> {
            const auto first = at(run.position);
            const auto end = first + static_cast<std::ptrdiff_t>(run.count);
            if (backwards) {
                // The rows are in the list while the step is made and in the step while it is
                // undone, which is why count is stored apart from rows.
                run.rows.assign(std::make_move_iterator(first), std::make_move_iterator(end));
                rows.erase(first, end);
                // Selects the row above the removed run, or the first row when the run began at
                // the top.
                return nearestRow(rows, run.position == 0 ? 0 : run.position - 1);
            }
            rows.insert(first, std::make_move_iterator(run.rows.begin()),
                        std::make_move_iterator(run.rows.end()));
            run.rows = midi::RowList();
            return run.position + run.count - 1;
        },
        [&](EraseRows& erased) -> std::optional<std::size_t> {
            if (backwards) {
                putRowsBack(rows, erased.runs, erased.rows);
                // front() needs at least one run, here and in the other steps that hold runs.
                return erased.runs.front().first;
            }
            erased.rows = takeRows(rows, erased.runs);
            return nearestRow(rows, erased.runs.front().first);
        },
        [&](const MoveRows& move) -> std::optional<std::size_t> {
            if (!backwards) {
                moveRowsInList(rows, move.from, move.to);
                return move.to;
            }
            // The moved rows now stand together from move.to on, however scattered they were
            // before.
            const auto block_end = at(move.to + rowCount(move.from));
            midi::RowList block(std::make_move_iterator(at(move.to)),
                                std::make_move_iterator(block_end));
            // The block must be out before putRowsBack runs, which expects only the rows that
            // stayed. In b d a c e this leaves a c e, and b d return to 1 and 3.
            rows.erase(at(move.to), block_end);
            putRowsBack(rows, move.from, block);
            return move.from.front().first;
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
        // Capacity, not size: spare room in a step takes memory too. Rows stored directly in a
        // change, as in Insert or Replace, add only their titles.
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
        [&](const EraseRows& erased) {
            room += erased.runs.capacity() * sizeof(RowRun);
            addRows(erased.rows);
        },
        [&](const MoveRows& move) { room += move.from.capacity() * sizeof(RowRun); },
    };
    std::visit(add, change);
    return room + titles.bytes();
}

// Positions hold for the list after the step was undone or redone. Only steps on several rows that
// put rows in or move them give any; an empty result leaves the single row that undo or redo
// returns.
std::vector<std::size_t> rowsSelectedAfter(const RowChange& change, bool undone) {
    if (const auto* erased = std::get_if<row_change::EraseRows>(&change); erased && undone) {
        return positionsOf(erased->runs);
    }
    if (const auto* inserted = std::get_if<row_change::InsertRun>(&change); inserted && !undone) {
        return positionsOf(RowRuns{RowRun{inserted->position, inserted->count}});
    }
    if (const auto* move = std::get_if<row_change::MoveRows>(&change)) {
        return undone ? positionsOf(move->from)
                      : positionsOf(RowRuns{RowRun{move->to, rowCount(move->from)}});
    }
    return {};
}

// No position comes back when there is nothing to undo, but also when the undo leaves the list
// empty, so the result alone does not tell whether a step was taken back. The same holds for redo.
std::optional<std::size_t> RowHistory::undo(midi::RowList& rows) {
    if (!canUndo()) {
        return std::nullopt;
    }
    // Lowered first, because the last step made is at done_ - 1; redo uses done_ as the index and
    // raises it afterwards.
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
