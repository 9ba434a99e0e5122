#pragma once

#include "core/state.hpp"
#include "midi/clipboard.hpp"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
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

// The commands for the whole selection. Delete Selected Rows asks once, naming the rows, and
// removes them in one undo step; Select Same Kind selects every row of the first selected row's
// command and channel (a marker: the same marker).
void deleteSelectedRows(core::Context& context, const core::Event& event);
void selectSameKind(core::Context& context, const core::Event& event);

// The clipboard, each one undo step where it changes the list. Copy Rows puts the selected rows
// on the clipboard as this program's own form and as text; Cut Rows does that and removes them,
// without a question. Paste Rows puts the clipboard's rows in after the last selected row (at
// the end when none is), titled by the reader, and selects them: the own form where the
// clipboard holds it, else text in hex from any program; text with a line that holds no bytes
// pastes nothing, and a popup names the line.
void copyRows(core::Context& context, const core::Event& event);
void cutRows(core::Context& context, const core::Event& event);
void pasteRows(core::Context& context, const core::Event& event);

// Keyboard commands on the row list. Moving by one moves a selected run of rows as a block, and
// does nothing with rows apart selected.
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
// Several rows dropped together go there one after another, in their order.
void dropRow(core::Context& context, const core::Event& event);

// The first row after `after` (wrapping round) whose display text holds text, letter case
// ignored; nothing when no row does.
std::optional<std::size_t> findRowContaining(const midi::RowList& rows, std::string_view text,
                                             std::optional<std::size_t> after);

// What Delete Selected Rows asks about rows (ascending): "Delete Row 3", "Delete Rows 3-5" for
// rows side by side, "Delete 4 Rows" for rows apart.
std::string deleteQuestion(std::span<const std::size_t> rows);

// What Paste Rows says of a line of text that holds no bytes, the line cut short when long:
// "Nothing pasted: line 3 holds no bytes in hex (\"hello\")".
std::string unreadableLineMessage(const midi::UnreadableLine& line);

// The Move Row answer: a string of decimal digits and nothing else naming a row number from 1
// to row_count, or nothing. Digit strings too long for any row number are out of range.
std::optional<std::size_t> parseRowNumber(std::string_view answer, std::size_t row_count);

// Opens the row editor and writes the console line for the row it returns.
std::optional<midi::CommandRow> edit_window(core::Context& context, std::string_view title, int cmd,
                                            const core::RowEditorPrefill& prefill);

} // namespace rows
