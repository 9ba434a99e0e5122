#include "app/save_file.hpp"

#include "midi/writer.hpp"
#include "tree/file_ops.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace app {
namespace fs = std::filesystem;

namespace {

using tree::ContentWriter;

bool writeBytes(std::FILE* file, std::span<const std::uint8_t> bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

std::optional<midi::FileError> saveAtomically(const std::string& path, const ContentWriter& write) {
    std::error_code code;
    const auto status = fs::status(midi::pathFromText(path), code);
    if (fs::is_directory(status)) {
        return midi::fileError(path, std::make_error_code(std::errc::is_a_directory));
    }
    return tree::replaceFile(path, ".saving-", [&](const fs::path& temporary) {
        const std::error_code written = tree::writeNewFileDurably(temporary, write);
        if (!written && fs::exists(status)) {
            // Keep the file's permission bits; FAT and exFAT have none to keep: no error.
            std::error_code ignored;
            fs::permissions(temporary, status.permissions(), ignored);
        }
        return written;
    });
}

} // namespace

std::optional<midi::FileError> saveBytesAtomically(const std::string& path,
                                                   std::span<const std::uint8_t> bytes) {
    return saveAtomically(path, [bytes](std::FILE* file) { return writeBytes(file, bytes); });
}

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
    const auto write = [rows](std::FILE* file) {
        constexpr std::size_t SLICE_ROWS = 128 * 1024;
        for (std::size_t first = 0; first < rows.size(); first += SLICE_ROWS) {
            const auto slice = rows.subspan(first, std::min(SLICE_ROWS, rows.size() - first));
            if (!writeBytes(file, midi::encodeRows(slice))) {
                return false;
            }
        }
        return true;
    };
    if (const auto error = saveAtomically(state.selected_path, write)) {
        context.popups.message(error->text());
        return;
    }
    state.history.markSaved();
}

} // namespace app
