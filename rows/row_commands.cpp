#include "rows/row_commands.hpp"

#include "rows/row_editor.hpp"

#include <algorithm>
#include <string>

namespace rows {
namespace {

// The first selected row, counted in list order, if it is still in the list.
std::optional<std::size_t> selectedRow(const app::Context& context, const app::Event& event) {
    if (event.list_selection.empty()) {
        return std::nullopt;
    }
    const std::size_t position =
        *std::min_element(event.list_selection.begin(), event.list_selection.end());
    if (position >= context.state.listbox_data.size()) {
        return std::nullopt;
    }
    return position;
}

std::string rowNumber(std::size_t position) {
    return std::to_string(position + 1);
}

ui::RowEditorPrefill prefillFor(const midi::CommandRow& row) {
    ui::RowEditorPrefill prefill;
    prefill.channel = row.channel + 1;
    if (row.cmd == midi::PROGRAM_CHANGE) {
        prefill.data1 = row.data1;
    } else if (row.cmd == midi::CHANNEL_PRESSURE) {
        prefill.data2 = row.data1;
    } else {
        prefill.data1 = row.data1;
        prefill.data2 = row.data2;
    }
    return prefill;
}

} // namespace

std::optional<std::size_t> parseRowNumber(std::string_view answer, std::size_t row_count) {
    if (answer.empty() || answer.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    std::size_t number = 0;
    for (const char digit : answer) {
        // Both checks come before the arithmetic, so the number never wraps back into range.
        const auto value = static_cast<std::size_t>(digit - '0');
        if (number > row_count / 10) {
            return std::nullopt;
        }
        number *= 10;
        if (value > row_count - number) {
            return std::nullopt;
        }
        number += value;
    }
    if (number < 1) {
        return std::nullopt;
    }
    return number;
}

std::optional<midi::CommandRow> edit_window(app::Context& context, std::string_view title, int cmd,
                                            const ui::RowEditorPrefill& prefill) {
    auto row = context.popups.editRow(title, cmd, prefill);
    if (row) {
        context.console << editWindowResultLine(*row) << '\n';
    }
    return row;
}

void newRow(app::Context& context, const app::Event& /*event*/) {
    if (!app::isMidiFileSelected(context.state)) {
        context.popups.message("You must first select a .srq file.");
        return;
    }
    auto row = edit_window(context, "new", midi::CONTROL_CHANGE, {0, 0, 1});
    if (!row) {
        return;
    }
    auto& rows = context.state.listbox_data;
    rows.emplace_back(std::move(*row));
    context.views.refreshList(rows.size() - 1);
}

void moveRow(app::Context& context, const app::Event& event) {
    const auto position = selectedRow(context, event);
    if (!position) {
        context.popups.message("You must select a row to move");
        return;
    }
    auto& rows = context.state.listbox_data;
    const auto answer =
        context.popups.prompt("Move Row " + rowNumber(*position) + " to row number:");
    const auto target = answer ? parseRowNumber(*answer, rows.size()) : std::nullopt;
    if (!target) {
        return;
    }
    const std::size_t to = *target - 1;
    // Rotating the span between the two places moves the row and shifts the others by one.
    const auto from_it = rows.begin() + static_cast<std::ptrdiff_t>(*position);
    const auto to_it = rows.begin() + static_cast<std::ptrdiff_t>(to);
    if (to < *position) {
        std::rotate(to_it, from_it, from_it + 1);
    } else {
        std::rotate(from_it, from_it + 1, to_it + 1);
    }
    context.views.refreshList(to);
}

void copyRow(app::Context& context, const app::Event& event) {
    const auto position = selectedRow(context, event);
    if (!position) {
        context.popups.message("You must select a row to copy");
        return;
    }
    if (context.popups.yesNo("Copy Row " + rowNumber(*position)) != "Yes") {
        return;
    }
    auto& rows = context.state.listbox_data;
    midi::Row copy = rows[*position];
    rows.push_back(std::move(copy));
    context.views.refreshList(rows.size() - 1);
}

void deleteRow(app::Context& context, const app::Event& event) {
    const auto position = selectedRow(context, event);
    if (!position) {
        context.popups.message("You must select a row to delete");
        return;
    }
    if (context.popups.yesNo("Delete Row " + rowNumber(*position)) != "Yes") {
        return;
    }
    auto& rows = context.state.listbox_data;
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(*position));
    std::optional<std::size_t> next;
    if (!rows.empty()) {
        next = std::min(*position, rows.size() - 1);
    }
    context.views.refreshList(next);
}

void editRow(app::Context& context, const app::Event& event) {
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
    rows[*position] = std::move(*row);
    context.views.refreshList(*position);
}

} // namespace rows
