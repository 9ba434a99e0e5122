#pragma once

#include "midi/rows.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace core {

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

// Rows put in one after another from position (what a capture put in).
struct InsertRun {
    std::size_t position = 0;
    midi::RowList rows;
};

} // namespace row_change

using RowChange = std::variant<row_change::Insert, row_change::Erase, row_change::Replace,
                               row_change::ReplaceRun, row_change::Move, row_change::InsertRun>;

// The memory a change keeps beyond its own place in the history: the room of the rows it holds
// and every title block they keep alive, each once and at its full size, even where the list
// shares it.
std::size_t heldBytes(const RowChange& change);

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

private:
    std::vector<RowChange> changes_;
    std::size_t done_ = 0;
    // The undo position of the list as loaded or last saved; none once a change recorded after
    // undoing past that position has made that list unreachable.
    std::optional<std::size_t> saved_ = 0;
};

// Moves the row at from to position to, shifting the rows between by one.
void moveRowInList(midi::RowList& rows, std::size_t from, std::size_t to);

} // namespace core
