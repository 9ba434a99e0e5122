/*
 * Carries out the commands that change, copy, find and undo rows of the list. A command takes its
 * rows from the event, ends early when there is nothing to work on, changes state.listbox_data,
 * records the matching change in state.history and then has the views show the result. List and
 * history must stay in step, because undo and redo work on the list by recorded positions.
 * Positions count from 0 in the code and from 1 in prompts and messages.
 */
#include "rows/row_commands.hpp"

#include "core/history.hpp"
#include "core/paths.hpp"
#include "midi/clipboard.hpp"
#include "midi/transform.hpp"
#include "rows/row_editor.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <iterator>
#include <span>
#include <string>
#include <variant>

namespace rows {
namespace {

// The first selected row, counted in list order, if it is still in the list.
std::optional<std::size_t> selectedRow(const core::Context& context, const core::Event& event) {
    if (event.list_selection.empty()) {
        return std::nullopt;
    }
    // The selection may come in any order: {7, 3} gives 3.
    const std::size_t position =
        *std::min_element(event.list_selection.begin(), event.list_selection.end());
    // The selection may be older than the list. As this is its smallest position, one past the end
    // means that the others are past it too.
    if (position >= context.state.listbox_data.size()) {
        return std::nullopt;
    }
    return position;
}

// Moves a row by the Move Row rule and keeps the move for undo.
void moveAndRecord(core::Context& context, std::size_t from, std::size_t to) {
    // Both positions must be in the list; the callers check them before coming here.
    core::moveRowInList(context.state.listbox_data, from, to);
    context.state.history.record(core::row_change::Move{from, to});
    context.views.refreshList(to);
}

std::string rowNumber(std::size_t position) {
    return std::to_string(position + 1);
}

// Whether ascending rows stand side by side.
bool sideBySide(std::span<const std::size_t> rows) {
    // Rows {3, 4, 5} span 5 - 3 + 1 = 3 places for 3 rows, while {3, 5} span 3 places for 2. The
    // test for empty comes first because front() and back() need an element. A row listed twice
    // would upset the count.
    return !rows.empty() && rows.back() - rows.front() + 1 == rows.size();
}

// The list shown again with a block of rows selected.
void refreshSelecting(core::Context& context, std::size_t first, std::size_t count) {
    // Refreshed first, so that the selection falls on the new contents.
    context.views.refreshList();
    context.views.selectRows(core::positionsOf(core::RowRuns{core::RowRun{first, count}}));
}

// Moves a run of rows by one place up or down, if there is room, as the row beside it moved
// across the run: one step of the Move Row kind.
void moveBlockByOne(core::Context& context, std::span<const std::size_t> block, bool up) {
    // The block must not be empty; both callers pass more than one row.
    const std::size_t first = block.front();
    const std::size_t last = block.back();
    if (!sideBySide(block) || (up && first == 0) ||
        (!up && last + 1 >= context.state.listbox_data.size())) {
        return;
    }
    // The block 3..5 going up has row 2 move to 5, which leaves the block at 2..4. Going down, row
    // 6 moves to 3 and the block ends at 4..6. One Move therefore records the step whatever the
    // size of the block.
    const std::size_t from = up ? first - 1 : last + 1;
    const std::size_t to = up ? last : first;
    core::moveRowInList(context.state.listbox_data, from, to);
    context.state.history.record(core::row_change::Move{from, to});
    refreshSelecting(context, up ? first - 1 : first + 1, block.size());
}

// Whether two rows are of one kind: the same command and channel, or the same marker.
bool sameKind(const midi::Row& a, const midi::Row& b) {
    const auto* command = std::get_if<midi::CommandRow>(&a);
    const auto* other = std::get_if<midi::CommandRow>(&b);
    // A command beside a marker is never the same kind, and past this test neither row is a
    // command, so both can be read as markers. The data values of two commands play no part.
    if (command != nullptr || other != nullptr) {
        return command != nullptr && other != nullptr && command->cmd == other->cmd &&
               command->channel == other->channel;
    }
    return std::get<midi::MarkerRow>(a).marker == std::get<midi::MarkerRow>(b).marker;
}

// Takes the chosen rows (ascending, in the list) out in one undo step, the row after them, or
// the last, left selected.
void eraseAndRecord(core::Context& context, std::span<const std::size_t> chosen) {
    auto& rows = context.state.listbox_data;
    // The runs remember where the rows stood. They are recorded together with the rows taken out,
    // which gives undo both what to put back and where.
    core::RowRuns runs = core::runsOf(chosen);
    midi::RowList taken = core::takeRows(rows, runs);
    context.state.history.record(core::row_change::EraseRows{std::move(runs), std::move(taken)});
    std::optional<std::size_t> next;
    if (!rows.empty()) {
        // Ten rows without 2, 3 and 7 leave seven, and position 2 now holds the former row 4.
        // Without 8 and 9 the position is held to 7, the new last row. An emptied list selects
        // nothing, and the test above also keeps size() - 1 from wrapping.
        next = std::min(chosen.front(), rows.size() - 1);
    }
    context.views.refreshList(next);
}

// Puts the chosen rows (ascending, in the list) on the clipboard in both its forms.
void putOnClipboard(core::Context& context, std::span<const std::size_t> chosen) {
    const midi::RowList& rows = context.state.listbox_data;
    midi::RowList apart;
    std::span<const midi::Row> copied;
    if (sideBySide(chosen)) {
        // Rows side by side are viewed in place without a copy. Rows apart are gathered in
        // `apart`, which is declared outside the branch because `copied` still looks into it
        // below.
        copied = std::span(rows).subspan(chosen.front(), chosen.size());
    } else {
        apart.reserve(chosen.size());
        for (const std::size_t position : chosen) {
            apart.push_back(rows[position]);
        }
        copied = apart;
    }
    // The clipboard must not be null here; copyRows and cutRows test it first.
    context.clipboard->put(midi::clipboardRows(copied), midi::clipboardText(copied));
}

// The rows the clipboard holds: its own form where it holds that, else what its text reads as.
std::variant<midi::RowList, midi::UnreadableLine> rowsOnClipboard(const core::Context& context) {
    // No clipboard counts as an empty one, which pasteRows reports as holding no rows.
    if (context.clipboard == nullptr) {
        return midi::RowList();
    }
    if (const auto own = context.clipboard->rows()) {
        // A form this version cannot read (a later one's, say) still has the text beside it.
        if (auto rows = midi::readClipboardRows(*own)) {
            return std::move(*rows);
        }
    }
    if (const auto text = context.clipboard->text()) {
        return midi::readClipboardText(*text);
    }
    return midi::RowList();
}

core::RowEditorPrefill prefillFor(const midi::CommandRow& row) {
    core::RowEditorPrefill prefill;
    // A row holds its channel from 0, while the dialog counts from 1: 9 is shown as 10.
    prefill.channel = row.channel + 1;
    if (row.cmd == midi::PROGRAM_CHANGE) {
        prefill.data1 = row.data1;
    } else if (row.cmd == midi::CHANNEL_PRESSURE) {
        // Channel pressure keeps its one value in data1 of the row, but the dialog shows it in the
        // Velocity/Value field, so it crosses over here. The number field stays empty, as the
        // value field does for a program change.
        prefill.data2 = row.data1;
    } else {
        prefill.data1 = row.data1;
        prefill.data2 = row.data2;
    }
    return prefill;
}

// Whether every value of a choice is one the dialog offers.
bool withinLimits(const core::TransformChoice& choice, std::size_t row_count) {
    const auto channel = [](int value) { return value >= 0 && value <= 15; };
    const midi::RowTransform& transform = choice.transform;
    // Null when the choice holds another kind of velocity change, and a null passes its test
    // below.
    const auto* set = std::get_if<midi::SetVelocity>(&transform.velocity);
    const auto* scale = std::get_if<midi::ScaleVelocity>(&transform.velocity);
    // The row range is counted from 1 with both ends included, and must hold at least one row.
    // transformRows relies on this before it cuts its span out of the list. A missing source
    // channel is tested as 0, so it passes.
    return choice.from_row >= 1 && choice.from_row <= choice.to_row && choice.to_row <= row_count &&
           (!transform.channel ||
            (channel(transform.channel->to) && channel(transform.channel->from.value_or(0)))) &&
           std::abs(transform.transpose) <= midi::TRANSPOSE_LIMIT &&
           (set == nullptr || (set->value >= 0 && set->value <= 127)) &&
           (scale == nullptr ||
            (scale->percent >= 0 && scale->percent <= midi::VELOCITY_PERCENT_LIMIT));
}

std::string signedNumber(int number) {
    // to_string already writes the minus: 5 becomes "+5", -5 stays "-5" and 0 has no sign.
    return (number > 0 ? "+" : "") + std::to_string(number);
}

} // namespace

// Positions {4} ask "Delete Row 5", {2, 3, 4} ask "Delete Rows 3-5" and {1, 4} ask "Delete 2
// Rows". The rows must be ascending for the range to read correctly.
std::string deleteQuestion(std::span<const std::size_t> rows) {
    if (rows.size() == 1) {
        return "Delete Row " + rowNumber(rows.front());
    }
    if (sideBySide(rows)) {
        return "Delete Rows " + rowNumber(rows.front()) + "-" + rowNumber(rows.back());
    }
    return "Delete " + std::to_string(rows.size()) + " Rows";
}

std::string unreadableLineMessage(const midi::UnreadableLine& line) {
    // A paragraph of prose is one line: the popup shows its start.
    constexpr std::size_t SHOWN = 40;
    std::string_view text = line.text;
    std::string ellipsis;
    if (text.size() > SHOWN) {
        // The limit counts bytes, not characters. If byte 40 is the second of a two-byte
        // character, the cut steps back to 39 and the whole character is left out.
        std::size_t cut = SHOWN;
        // Not inside a character of several UTF-8 bytes.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        text = text.substr(0, cut);
        ellipsis = "...";
    }
    return "Nothing pasted: line " + std::to_string(line.number) + " holds no bytes in hex (\"" +
           std::string(text) + ellipsis + "\")";
}

std::optional<std::size_t> parseRowNumber(std::string_view answer, std::size_t row_count) {
    const char* const end = answer.data() + answer.size();
    std::size_t number = 0;
    // from_chars takes no blank or sign, and reports a number too long for size_t as out of
    // range rather than letting it wrap back into the list.
    const auto [stop, error] = std::from_chars(answer.data(), end, number);
    // The whole answer must be a number from 1 to row_count. With 10 rows "7" gives 7, while "",
    // "7a", "0" and "11" give nothing. The result still counts from 1.
    if (error != std::errc{} || stop != end || number < 1 || number > row_count) {
        return std::nullopt;
    }
    return number;
}

std::optional<midi::CommandRow> edit_window(core::Context& context, std::string_view title, int cmd,
                                            const core::RowEditorPrefill& prefill) {
    auto row = context.popups.editRow(title, cmd, prefill);
    // A cancelled dialog prints nothing, and the callers then leave list and history as they were.
    if (row) {
        context.console << editWindowResultLine(*row) << '\n';
    }
    return row;
}

void newRow(core::Context& context, const core::Event& /*event*/) {
    if (!core::isMidiFileSelected(context.state)) {
        context.popups.message(core::NO_COMMAND_FILE);
        return;
    }
    auto row = edit_window(context, "new", midi::CONTROL_CHANGE, {0, 0, 1});
    if (!row) {
        return;
    }
    auto& rows = context.state.listbox_data;
    // Taken before the row is appended, when the size is the position the new row will get.
    const std::size_t position = rows.size();
    // The list gets a copy, so that the row itself can be moved into the history on the next line.
    rows.emplace_back(*row);
    context.state.history.record(core::row_change::Insert{position, std::move(*row)});
    context.views.refreshList(position);
}

void moveRow(core::Context& context, const core::Event& event) {
    const auto position = selectedRow(context, event);
    if (!position) {
        context.popups.message("You must select a row to move");
        return;
    }
    auto& rows = context.state.listbox_data;
    const auto answer =
        context.popups.prompt("Move Row " + rowNumber(*position) + " to row number:");
    // A cancelled prompt and an answer that is no row number both end the command without a
    // message.
    const auto target = answer ? parseRowNumber(*answer, rows.size()) : std::nullopt;
    if (!target) {
        return;
    }
    // The answer counts from 1 and is at least 1, so taking 1 off cannot wrap.
    moveAndRecord(context, *position, *target - 1);
}

void dropRow(core::Context& context, const core::Event& event) {
    const std::size_t count = context.state.listbox_data.size();
    const core::Drop& drop = event.drop;
    // A drag of several rows comes in drop.rows and is checked as a block; otherwise drop.row
    // names the one row dragged.
    if (drop.rows.size() > 1) {
        const auto& dragged = drop.rows;
        // Dragged from a list that has changed since: its rows are no longer those.
        if (!std::is_sorted(dragged.begin(), dragged.end()) || dragged.back() >= count ||
            std::adjacent_find(dragged.begin(), dragged.end()) != dragged.end() ||
            drop.target_row > count - dragged.size()) {
            context.popups.message("You must select a row to move");
            return;
        }
        // A block dropped where it stands changes nothing and leaves no undo step. Rows apart go
        // on even when the target is their first row, since the drop still gathers them into one
        // block.
        if (sideBySide(dragged) && drop.target_row == dragged.front()) {
            return;
        }
        core::RowRuns from = core::runsOf(dragged);
        core::moveRowsInList(context.state.listbox_data, from, drop.target_row);
        // The runs are moved into the record last, because the move above still needs them.
        context.state.history.record(core::row_change::MoveRows{std::move(from), drop.target_row});
        refreshSelecting(context, drop.target_row, dragged.size());
        return;
    }
    if (drop.row >= count) {
        context.popups.message("You must select a row to move");
        return;
    }
    // A drop past the end or onto the row itself is ignored without a message.
    if (drop.target_row < count && drop.target_row != drop.row) {
        moveAndRecord(context, drop.row, drop.target_row);
    }
}

void copyRow(core::Context& context, const core::Event& event) {
    const auto position = selectedRow(context, event);
    if (!position) {
        context.popups.message("You must select a row to copy");
        return;
    }
    if (context.popups.yesNo("Copy Row " + rowNumber(*position)) != "Yes") {
        return;
    }
    auto& rows = context.state.listbox_data;
    // The copy goes to the end, not beside its source: copying row 3 of 10 adds row 11.
    const std::size_t copy_position = rows.size();
    midi::Row copy = rows[*position];
    rows.push_back(copy);
    context.state.history.record(core::row_change::Insert{copy_position, std::move(copy)});
    context.views.refreshList(copy_position);
}

void deleteRow(core::Context& context, const core::Event& event) {
    const auto position = selectedRow(context, event);
    if (!position) {
        context.popups.message("You must select a row to delete");
        return;
    }
    if (context.popups.yesNo("Delete Row " + rowNumber(*position)) != "Yes") {
        return;
    }
    auto& rows = context.state.listbox_data;
    // Recorded before the erase, while the position still refers to the row being deleted.
    context.state.history.record(core::row_change::Erase{*position, rows[*position]});
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(*position));
    std::optional<std::size_t> next;
    if (!rows.empty()) {
        // The row that moved up into the gap is selected, or the new last one: deleting position 4
        // of five rows selects 3.
        next = std::min(*position, rows.size() - 1);
    }
    context.views.refreshList(next);
}

// Unlike deleteRow, this takes the whole selection, with one question and one undo step.
void deleteSelectedRows(core::Context& context, const core::Event& event) {
    const std::vector<std::size_t> chosen = core::selectedRows(context.state, event);
    if (chosen.empty()) {
        context.popups.message("You must select a row to delete");
        return;
    }
    if (context.popups.yesNo(deleteQuestion(chosen)) != "Yes") {
        return;
    }
    eraseAndRecord(context, chosen);
}

void copyRows(core::Context& context, const core::Event& event) {
    const std::vector<std::size_t> chosen = core::selectedRows(context.state, event);
    if (chosen.empty()) {
        context.popups.message("You must select a row to copy");
        return;
    }
    // Without a clipboard the command does nothing and gives no message.
    if (context.clipboard != nullptr) {
        putOnClipboard(context, chosen);
    }
}

void cutRows(core::Context& context, const core::Event& event) {
    const std::vector<std::size_t> chosen = core::selectedRows(context.state, event);
    if (chosen.empty()) {
        context.popups.message("You must select a row to cut");
        return;
    }
    // Rows are never taken out without being on the clipboard.
    if (context.clipboard != nullptr) {
        // Copied first, because the positions in `chosen` refer to the list before the rows are
        // taken out.
        putOnClipboard(context, chosen);
        eraseAndRecord(context, chosen);
    }
}

void pasteRows(core::Context& context, const core::Event& event) {
    // Pasting needs a selected command file but no selected row, since rows may go into an empty
    // list.
    if (!core::isMidiFileSelected(context.state)) {
        context.popups.message(core::NO_COMMAND_FILE);
        return;
    }
    auto pasted = rowsOnClipboard(context);
    if (const auto* line = std::get_if<midi::UnreadableLine>(&pasted)) {
        context.popups.message(unreadableLineMessage(*line));
        return;
    }
    auto& run = std::get<midi::RowList>(pasted);
    if (run.empty()) {
        context.popups.message("The clipboard holds no rows to paste");
        return;
    }
    auto& rows = context.state.listbox_data;
    const std::vector<std::size_t> chosen = core::selectedRows(context.state, event);
    // The rows go in after the last selected one: a selection of {2, 5} pastes at 6. With no
    // selection they go to the end.
    const std::size_t position = chosen.empty() ? rows.size() : chosen.back() + 1;
    const std::size_t count = run.size();
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(position),
                std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
    // The rows stand in the list by now, so the record gets their place and count.
    context.state.history.record(core::row_change::InsertRun{position, count, {}});
    refreshSelecting(context, position, count);
}

void selectSameKind(core::Context& context, const core::Event& event) {
    const auto position = selectedRow(context, event);
    if (!position) {
        context.popups.message("You must select a row to match");
        return;
    }
    const auto& rows = context.state.listbox_data;
    // A reference into the list, valid because the loop changes nothing. The row matches itself,
    // so the selection made below is not empty.
    const midi::Row& kind = rows[*position];
    std::vector<std::size_t> same;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (sameKind(rows[at], kind)) {
            same.push_back(at);
        }
    }
    context.views.selectRows(same);
}

void editRow(core::Context& context, const core::Event& event) {
    const auto position = selectedRow(context, event);
    if (!position) {
        context.popups.message("You must select a row to edit");
        return;
    }
    auto& rows = context.state.listbox_data;
    const auto* command = std::get_if<midi::CommandRow>(&rows[*position]);
    if (command == nullptr) {
        context.popups.message("Marker rows cannot be edited");
        return;
    }
    auto row = edit_window(context, command->title.view(), command->cmd, prefillFor(*command));
    if (!row) {
        return;
    }
    // Recorded before the assignment, because the old row is read from the list here. The new row
    // is copied into the record, as the next line moves it away.
    context.state.history.record(
        core::row_change::Replace{*position, rows[*position], midi::Row{*row}});
    rows[*position] = std::move(*row);
    context.views.refreshList(*position);
}

void transformRows(core::Context& context, const core::Event& event) {
    auto& state = context.state;
    auto& rows = state.listbox_data;
    if (rows.empty()) {
        context.popups.message(core::isMidiFileSelected(state)
                                   ? std::string_view("Nothing to transform.")
                                   : core::NO_COMMAND_FILE);
        return;
    }
    // Several rows selected: the range is theirs, and rows apart may be changed alone.
    const std::vector<std::size_t> chosen = core::selectedRows(state, event);
    const bool several = chosen.size() > 1;
    const bool apart = several && !sideBySide(chosen);
    // With at most one row selected, the whole list is proposed.
    core::TransformChoice proposed{1, rows.size(), {}};
    if (several) {
        // Rows {2, 5, 6} propose the range 3 to 7, counted from 1 and including the gap between
        // them.
        proposed = {chosen.front() + 1, chosen.back() + 1, {}, apart};
    }
    // A note pushed out of range is the one case that asks again; cancelling, a value out of range
    // and success each return.
    for (;;) {
        const auto choice =
            core::ask(context.popups, core::TransformRequest{proposed, rows.size(), apart});
        if (!choice) {
            return;
        }
        // Must come before the span is cut: a from_row of 0 would wrap, and a to_row past the end
        // would reach outside the list.
        if (!withinLimits(*choice, rows.size())) {
            context.popups.message("Transform Rows: a value is out of range");
            return;
        }
        const std::size_t first = choice->from_row - 1;
        // Rows 3 to 7 start at position 2 and have length 7 - 2 = 5, which covers positions 2..6.
        const auto range = std::span(rows).subspan(first, choice->to_row - first);
        std::vector<std::size_t> only;
        if (choice->selected_only) {
            for (const std::size_t row : chosen) {
                // The person may have changed the range, so chosen rows outside it drop out and
                // the others count from its start. Chosen {2, 5, 8} with the range 3 to 7 become
                // {0, 3}.
                if (row >= first && row < choice->to_row) {
                    only.push_back(row - first);
                }
            }
        }
        auto outcome = choice->selected_only ? midi::transformRows(range, choice->transform, only)
                                             : midi::transformRows(range, choice->transform);
        if (const auto* refused = std::get_if<midi::NoteOutOfRange>(&outcome)) {
            // The offset counts from the start of the range: with first = 2 and offset 3 the
            // message names row 6. The list has not been written to yet, so nothing needs to be
            // put back.
            context.popups.message("Row " + rowNumber(first + refused->offset) + ": note " +
                                   std::to_string(refused->note) + " transposed by " +
                                   signedNumber(choice->transform.transpose) +
                                   " is outside 0..127; no row changed");
            // The next dialog opens with what the person entered, not with the first proposal.
            proposed = *choice;
            continue;
        }
        auto& run = std::get<midi::TransformedRun>(outcome);
        // When no row changed there is no undo step and no refresh, but the console line below
        // still reports 0.
        if (run.changed > 0) {
            // The run has an offset of its own within the range: first = 2 and offset 1 put it at
            // position 3.
            const std::size_t position = first + run.offset;
            // The list takes the new rows and the run keeps the old ones, for undo to swap back:
            // a swap moves each title without a count up and down.
            std::swap_ranges(run.rows.begin(), run.rows.end(),
                             rows.begin() + static_cast<std::ptrdiff_t>(position));
            state.history.record(core::row_change::ReplaceRun{position, std::move(run.rows)});
            if (several) {
                context.views.refreshList();
                // The number of rows is unchanged, so the positions chosen before still name the
                // same rows.
                context.views.selectRows(chosen);
            } else {
                context.views.refreshList(selectedRow(context, event));
            }
        }
        context.console << "Transform rows " << choice->from_row << "-" << choice->to_row << ": "
                        << run.changed << " rows changed\n";
        return;
    }
}

void moveRowUp(core::Context& context, const core::Event& event) {
    if (const auto chosen = core::selectedRows(context.state, event); chosen.size() > 1) {
        moveBlockByOne(context, chosen, true);
        return;
    }
    const auto position = selectedRow(context, event);
    // With no selection, or with the first row selected, nothing happens and no message is shown.
    if (position && *position > 0) {
        moveAndRecord(context, *position, *position - 1);
    }
}

void moveRowDown(core::Context& context, const core::Event& event) {
    if (const auto chosen = core::selectedRows(context.state, event); chosen.size() > 1) {
        moveBlockByOne(context, chosen, false);
        return;
    }
    const auto position = selectedRow(context, event);
    // The last row has nowhere to go, so it stays and no move is recorded.
    if (position && *position + 1 < context.state.listbox_data.size()) {
        moveAndRecord(context, *position, *position + 1);
    }
}

namespace {

// Shows the list after an undo or a redo: the rows a change of several rows put back or moved
// selected, or the one row the history names.
void showAfter(core::Context& context, std::optional<std::size_t> row,
               const core::RowChange& change, bool undone) {
    const std::vector<std::size_t> block = core::rowsSelectedAfter(change, undone);
    if (block.empty()) {
        context.views.refreshList(row);
        return;
    }
    context.views.refreshList();
    // Comes after the refresh, as in refreshSelecting, but the rows may stand apart here.
    context.views.selectRows(block);
}

} // namespace

void undoRowChange(core::Context& context, const core::Event& /*event*/) {
    auto& history = context.state.history;
    if (history.canUndo()) {
        const auto row = history.undo(context.state.listbox_data);
        // Once undone, a change is the next one to redo, so it is read from there, and only after
        // undo() has run. The test above ensures that there is one.
        showAfter(context, row, *history.nextRedo(), true);
    }
}

void redoRowChange(core::Context& context, const core::Event& /*event*/) {
    auto& history = context.state.history;
    if (history.canRedo()) {
        const auto row = history.redo(context.state.listbox_data);
        // The mirror of undoRowChange: a change just redone is the next to undo, and false tells
        // showAfter that it now applies.
        showAfter(context, row, *history.nextUndo(), false);
    }
}

std::optional<std::size_t> findRowContaining(const midi::RowList& rows, std::string_view text,
                                             std::optional<std::size_t> after) {
    // An empty list would make the remainder below divide by zero, and an empty text finds nothing
    // instead of matching the first row tried.
    if (rows.empty() || text.empty()) {
        return std::nullopt;
    }
    // The search starts after the given row and wraps round, trying that row last: with 5 rows and
    // `after` 3 the order is 4, 0, 1, 2, 3. A single match is therefore found again each time.
    const std::size_t start = after ? (*after + 1) % rows.size() : 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const std::size_t position = (start + i) % rows.size();
        // Compared with the text a row is displayed as, not with its stored values.
        if (core::containsIgnoringAsciiCase(midi::displayText(rows[position]), text)) {
            return position;
        }
    }
    return std::nullopt;
}

void findNextRow(core::Context& context, const core::Event& event) {
    // Uses the text findRow stored, so the search can be repeated without a prompt. With no text
    // stored yet, nothing is found and the selection stays.
    const auto found = findRowContaining(context.state.listbox_data, context.state.find_text,
                                         selectedRow(context, event));
    if (found) {
        context.views.selectRow(*found);
    }
}

void findRow(core::Context& context, const core::Event& event) {
    const auto text = context.popups.prompt("Find rows containing:");
    if (!text || text->empty()) {
        return;
    }
    // Stored before the call below, which reads it from the state. A cancelled or empty prompt has
    // returned by now, so the earlier text is kept in that case.
    context.state.find_text = *text;
    findNextRow(context, event);
}

} // namespace rows
