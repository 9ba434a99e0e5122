#pragma once

#include "app/state.hpp"

#include <cstddef>
#include <optional>
#include <string_view>

namespace rows {

// The handlers of the "Row" buttons: they change the row list in memory only.
void newRow(app::Context& context, const app::Event& event);
void moveRow(app::Context& context, const app::Event& event);
void copyRow(app::Context& context, const app::Event& event);
void deleteRow(app::Context& context, const app::Event& event);
void editRow(app::Context& context, const app::Event& event);

// Keyboard commands on the row list.
void moveRowUp(app::Context& context, const app::Event& event);
void moveRowDown(app::Context& context, const app::Event& event);
void undoRowChange(app::Context& context, const app::Event& event);
void redoRowChange(app::Context& context, const app::Event& event);
void findRow(app::Context& context, const app::Event& event);
void findNextRow(app::Context& context, const app::Event& event);

// The first row after `after` (wrapping round) whose display text holds text, letter case
// ignored; nothing when no row does.
std::optional<std::size_t> findRowContaining(const midi::RowList& rows, std::string_view text,
                                             std::optional<std::size_t> after);

// The Move Row answer: a string of decimal digits and nothing else naming a row number from 1
// to row_count, or nothing. Digit strings too long for any row number are out of range.
std::optional<std::size_t> parseRowNumber(std::string_view answer, std::size_t row_count);

// Opens the row editor and writes the console line for the row it returns.
std::optional<midi::CommandRow> edit_window(app::Context& context, std::string_view title, int cmd,
                                            const ui::RowEditorPrefill& prefill);

} // namespace rows
