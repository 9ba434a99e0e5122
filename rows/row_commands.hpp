#pragma once

#include "core/state.hpp"

#include <cstddef>
#include <optional>
#include <string_view>

namespace rows {

// The handlers of the "Row" buttons: they change the row list in memory only.
void newRow(core::Context& context, const core::Event& event);
void moveRow(core::Context& context, const core::Event& event);
void copyRow(core::Context& context, const core::Event& event);
void deleteRow(core::Context& context, const core::Event& event);
void editRow(core::Context& context, const core::Event& event);

// "Transform Rows...": the dialog's channel move, transpose and velocity change over a range of
// rows, in one undo step. A transpose that would take a note out of 0..127 changes nothing: a
// popup names the row, and the dialog opens again with the same choice.
void transformRows(core::Context& context, const core::Event& event);

// Keyboard commands on the row list.
void moveRowUp(core::Context& context, const core::Event& event);
void moveRowDown(core::Context& context, const core::Event& event);
void undoRowChange(core::Context& context, const core::Event& event);
void redoRowChange(core::Context& context, const core::Event& event);
void findRow(core::Context& context, const core::Event& event);
void findNextRow(core::Context& context, const core::Event& event);

// "Export as MIDI File...": the rows in the list, saved or not, as a Standard MIDI File where the
// person chooses, beside the command file unless they choose otherwise; written in one step.
void exportMidiFile(core::Context& context, const core::Event& event);

// A row dropped at another place of the list: Move Row to that row number, without the prompt.
void dropRow(core::Context& context, const core::Event& event);

// The first row after `after` (wrapping round) whose display text holds text, letter case
// ignored; nothing when no row does.
std::optional<std::size_t> findRowContaining(const midi::RowList& rows, std::string_view text,
                                             std::optional<std::size_t> after);

// The Move Row answer: a string of decimal digits and nothing else naming a row number from 1
// to row_count, or nothing. Digit strings too long for any row number are out of range.
std::optional<std::size_t> parseRowNumber(std::string_view answer, std::size_t row_count);

// Opens the row editor and writes the console line for the row it returns.
std::optional<midi::CommandRow> edit_window(core::Context& context, std::string_view title, int cmd,
                                            const core::RowEditorPrefill& prefill);

} // namespace rows
