#pragma once

#include "midi/rows.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace core {

// Rows side by side: count rows from first on.
struct RowRun {
    std::size_t first = 0;
    std::size_t count = 0;
    friend bool operator==(const RowRun&, const RowRun&) = default;
};
using RowRuns = std::vector<RowRun>;

// The runs that ascending positions make: {2, 3, 4, 7} gives {2, 3} and {7, 1}.
RowRuns runsOf(std::span<const std::size_t> positions);
// Every position of the runs, in order.
std::vector<std::size_t> positionsOf(const RowRuns& runs);
// How many rows the runs hold.
std::size_t rowCount(const RowRuns& runs);

// One change of the row list, kept as the change itself (never a copy of the whole list), so
// that undo costs what the change cost. Each kind holds what it needs, and nothing it does not.
namespace row_change {

// A row put in at position.
struct Insert {
    std::size_t position = 0;
    midi::Row row;
};

// The row taken out of position.
struct Erase {
    std::size_t position = 0;
    midi::Row row;
};

// The row at position, before and after it changed.
struct Replace {
    std::size_t position = 0;
    midi::Row before;
    midi::Row after;
};

// The rows from position on that changed together (Transform Rows), in the state the list does
// not show: as they were while the change stands, as they became while it is undone. Undo and
// redo swap them with the list's, so the step holds the run once.
struct ReplaceRun {
    std::size_t position = 0;
    midi::RowList rows;
};

// The row at from moved to to, the rows between shifted by one.
struct Move {
    std::size_t from = 0;
    std::size_t to = 0;
};

// Rows put in one after another from position (what a capture or a paste put in): count of them.
// The step holds the rows only while the change is undone, when the list does not: either way
// they are kept once, and neither the change nor its undo copies them.
struct InsertRun {
    std::size_t position = 0;
    std::size_t count = 0;
    midi::RowList rows;
};

// The rows of runs taken out together (Delete Selected Rows), the runs as the list stood before,
// ascending and apart. The step holds the rows while the change stands and lets them go while
// it is undone, when the list holds them: either way they are kept once.
struct EraseRows {
    RowRuns runs;
    midi::RowList rows;
};

// The rows of runs (as the list stood before) put one after another from position to, in their
// order, the other rows keeping theirs (a dragged selection).
struct MoveRows {
    RowRuns from;
    std::size_t to = 0;
};

} // namespace row_change

using RowChange = std::variant<row_change::Insert, row_change::Erase, row_change::Replace,
                               row_change::ReplaceRun, row_change::Move, row_change::InsertRun,
                               row_change::EraseRows, row_change::MoveRows>;

// The memory a change keeps beyond its own place in the history: the room of the rows it holds
// and every title block they keep alive, each once and at its full size, even where the list
// shares it.
std::size_t heldBytes(const RowChange& change);

// The rows a change of several rows leaves selected, once made or once undone: the rows it put
// in, put back or moved. Empty for a change of one row, whose place undo and redo return.
std::vector<std::size_t> rowsSelectedAfter(const RowChange& change, bool undone);

// Undo and redo of the changes made to the loaded row list.
class RowHistory {
public:
    // A change just made to the list; drops what could have been redone. The rows of a run
    // move to storage of their own, sized to the run.
    void record(RowChange change);
    // Forgets every change: the list is as it was loaded.
    void clear();
    // The list as it stands now is the one on the card.
    void markSaved();

    // True while undo and redo stand anywhere but where the list was loaded or last saved.
    bool hasUnsavedChanges() const { return saved_ != done_; }

    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < changes_.size(); }

    // Takes the last change back out of rows; the row to select afterwards, if any.
    std::optional<std::size_t> undo(midi::RowList& rows);
    // Makes the last undone change again.
    std::optional<std::size_t> redo(midi::RowList& rows);

    // Every change recorded, the oldest first, the undone ones included.
    std::span<const RowChange> changes() const noexcept { return changes_; }
    // The change undo would take back, and the one redo would make again: none when there is
    // nothing to undo or to redo.
    const RowChange* nextUndo() const noexcept {
        return canUndo() ? &changes_[done_ - 1] : nullptr;
    }
    const RowChange* nextRedo() const noexcept { return canRedo() ? &changes_[done_] : nullptr; }

private:
    std::vector<RowChange> changes_;
    std::size_t done_ = 0;
    // The undo position of the list as loaded or last saved; none once a change recorded after
    // undoing past that position has made that list unreachable.
    std::optional<std::size_t> saved_ = 0;
};

// Moves the row at from to position to, shifting the rows between by one.
void moveRowInList(midi::RowList& rows, std::size_t from, std::size_t to);

// Takes the rows of runs (ascending, apart, within the list) out of the list, in order; the
// rows after each run close up. The whole list hands over its storage as it is, without a copy.
midi::RowList takeRows(midi::RowList& rows, const RowRuns& runs);
// Puts rows taken out of runs back where they were, and lets their storage go.
void putRowsBack(midi::RowList& rows, const RowRuns& runs, midi::RowList& taken);
// Moves the rows of runs one after another from position to, in their order; to counts in the
// list as it stands after the move.
void moveRowsInList(midi::RowList& rows, const RowRuns& from, std::size_t to);

} // namespace core
