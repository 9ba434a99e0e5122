#include "app/save_file.hpp"

#include "core/durable_files.hpp"
#include "midi/writer.hpp"

#include <algorithm>
#include <span>

namespace app {

void saveFile(core::Context& context, const core::Event& /*event*/) {
    auto& state = context.state;
    if (!core::isMidiFileSelected(state)) {
        context.popups.message("You must first select a .srq file to save.");
        return;
    }
    if (state.listbox_data.empty()) {
        context.popups.message("Nothing to save.");
        return;
    }
    context.console << "Number of commands: " << state.listbox_data.size() << '\n';
    // Encoded a slice at a time into the file: a whole file's buffer of fresh memory costs
    // more in page faults than the encoding itself.
    const std::span<const midi::Row> rows = state.listbox_data;
    const auto write = [rows](core::ContentSink& file) {
        constexpr std::size_t SLICE_ROWS = 128 * 1024;
        for (std::size_t first = 0; first < rows.size(); first += SLICE_ROWS) {
            const auto slice = rows.subspan(first, std::min(SLICE_ROWS, rows.size() - first));
            if (!file.write(midi::encodeRows(slice))) {
                return false;
            }
        }
        return true;
    };
    if (const auto error = core::replaceFile(state.selected_path, write)) {
        context.popups.message(error->text());
        return;
    }
    state.history.markSaved();
}

} // namespace app
