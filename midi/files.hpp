#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

namespace midi {

// A failed file-system call: the operating system's message and the path concerned.
struct FileError {
    std::string path;
    std::string message;
    // Set when undoing the failed operation failed too: what was left where, and why.
    std::string rollback;

    // One line for a popup or the console: "No such file or directory: A:/syx/x.srq", with
    // "; " and the rollback's failure after it when there is one.
    std::string text() const {
        return message + ": " + path + (rollback.empty() ? "" : "; " + rollback);
    }
    friend bool operator==(const FileError&, const FileError&) = default;
};

FileError fileError(std::string_view path, std::error_code code);

// Path texts are the platform's own bytes on POSIX (a card may hold names that are not valid
// UTF-8, and those must still reach the right file) and UTF-8 on Windows.
std::filesystem::path pathFromText(std::string_view text);
std::string textFromPath(const std::filesystem::path& path);

using FileBytes = std::vector<std::uint8_t>;

// The largest file read: far above any command file or MIDI file a card or a DAW holds.
inline constexpr std::uintmax_t MAX_FILE_BYTES = std::uintmax_t{256} * 1024 * 1024;

// Reads the whole file, or says why it could not. Only a regular file (or a link to one) is
// opened: a named pipe, a socket or a device could keep the window waiting for good or never end,
// and is refused with "Not a regular file". A file larger than MAX_FILE_BYTES is refused before
// anything is allocated.
std::variant<FileBytes, FileError> readWholeFile(const std::string& path);

} // namespace midi
