#pragma once

#include "midi/rows.hpp"

#include <cstddef>
#include <optional>
#include <vector>

namespace core {

// One change of the row list, kept as the change itself (never a copy of the whole list), so
// that undo costs what the change cost.
struct RowChange {
    enum class Kind { Insert, Erase, Replace, Move, InsertRun };
    Kind kind = Kind::Insert;
    std::size_t position = 0; // Insert/Erase/Replace: the row's place; Move: where it was
    std::size_t target = 0;   // Move: where it went
    midi::Row row{};          // Insert/Erase: the row; Replace: the row before the change
    midi::Row other{};        // Replace: the row after the change
    midi::RowList run{};      // InsertRun: the rows put in one after another from position
};

// Undo and redo of the changes made to the loaded row list.
class RowHistory {
public:
    // A change just made to the list; drops what could have been redone.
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
