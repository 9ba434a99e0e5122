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

// Reads the whole file, or says why it could not.
std::variant<FileBytes, FileError> readWholeFile(const std::string& path);

} // namespace midi
