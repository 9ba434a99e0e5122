/*
 * Writes the rows of the selected command file as a MIDI file at a place the person chooses. The
 * rows come from the list in memory, and the counts are printed once the file is written.
 */
#include "core/durable_files.hpp"
#include "core/paths.hpp"
#include "midi/midi_file.hpp"
#include "rows/row_commands.hpp"

#include <string>

namespace rows {

void exportMidiFile(core::Context& context, const core::Event& /*event*/) {
    auto& state = context.state;
    if (!core::isMidiFileSelected(state)) {
        context.popups.message(core::NO_COMMAND_FILE);
        return;
    }
    const std::string_view name = core::baseName(state.selected_path);
    // The base name without its extension serves both as the track name and as the proposed file
    // name.
    const std::string track_name(name.substr(0, name.size() - core::extensionOf(name).size()));
    const core::PathText proposed =
        core::joinPath(core::containingFolder(state.selected_path), track_name + ".mid");
    const auto destination = context.popups.chooseFileToSave("Export as MIDI File", proposed,
                                                             "MIDI files (*.mid *.midi)");
    if (!destination) {
        return;
    }
    const midi::MidiFileBytes file = midi::writeMidiFile(state.listbox_data, track_name);
    context.console << "Export MIDI file " << *destination << '\n';
    // A failed write ends here, before any counts are printed or the tree is read again.
    if (const auto error = core::replaceFile(*destination, file.bytes)) {
        context.popups.message(error->text());
        return;
    }
    // Counts the rows that went into the file: 10 rows with 2 markers left out print 8.
    context.console << "Number of commands: "
                    << state.listbox_data.size() - file.marker_rows_left_out << '\n';
    if (file.marker_rows_left_out > 0) {
        context.console << "Left out: " << file.marker_rows_left_out << " marker rows\n";
    }
    // The file may have gone into the card, where the tree shows it.
    for (const auto& unlisted : core::reloadTree(context)) {
        context.console << unlisted.text() << '\n';
    }
}

} // namespace rows
