#pragma once

#include "midi/rows.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>
#include <vector>

// Path texts, what stands at a path, and reading files. Writing them is durable_files.hpp's.
namespace core {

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

// The operation failed and undoing it failed as well: the user learns what was left where.
FileError undoFailed(FileError error, std::string_view undo, std::error_code code);

// Path texts are the platform's own bytes on POSIX (a card may hold names that are not valid
// UTF-8, and those must still reach the right file) and UTF-8 on Windows.
std::filesystem::path pathFromText(std::string_view text);
std::string textFromPath(const std::filesystem::path& path);

// The extension of a system exclusive dump's file.
inline constexpr std::string_view SYSEX_DUMP_EXTENSION = ".syx";

// Whether the path names a system exclusive dump: its name ends in SYSEX_DUMP_EXTENSION, in any
// letter case (cards and the programs that make dumps write it either way).
bool isSysexDumpName(std::string_view path);

// Whether anything at all occupies the name, a link that leads nowhere included.
bool nameTaken(std::string_view path);

// What a hidden temporary is made for; its name says so, so that a leftover tells what made it.
enum class TemporaryUse { Saving, Writing, Copying, Moving, Renaming, BackingUp };

// The hidden name in target's folder that try number `attempt` of an operation takes, such as
// ".sorvane-saving-0": hidden, so that a leftover is not shown, and short and of one form
// whatever target is called, so that a file whose name is the longest the file system takes
// (255 bytes on ext4, 255 UTF-16 units on FAT and exFAT) can still be saved, copied and moved.
std::filesystem::path hiddenNameBeside(const std::filesystem::path& target, TemporaryUse use,
                                       int attempt);

// What one try at a hidden name came to: claimed (no error), taken by another entry, or failed
// for another reason (the error), which ends the tries.
struct NameClaim {
    std::error_code code;
    bool taken = false;
};

// Tries the hidden names beside target one after another, each with try_claim, which makes or
// takes the name in the same step: nothing looks first, so no other writer's entry can slip in
// between. Past a thousand names, far more leftovers of interrupted operations than a folder
// ever holds, the name counts as taken. The name claimed, or the error of the last try (a name
// taken without one is file_exists).
std::variant<std::filesystem::path, std::error_code>
claimHiddenName(const std::filesystem::path& target, TemporaryUse use,
                const std::function<NameClaim(const std::filesystem::path& name)>& try_claim);

// Whether a name (one entry of a folder, not a path) is one that hiddenNameBeside gives.
bool isHiddenTemporaryName(std::string_view name);

using FileBytes = std::vector<std::uint8_t>;

// The largest file read: far above any command file or MIDI file a card or a DAW holds.
inline constexpr std::uintmax_t MAX_FILE_BYTES = std::uintmax_t{256} * 1024 * 1024;

// Reads the whole file, or says why it could not. Only a regular file (or a link to one) is
// opened: a named pipe, a socket or a device could keep the window waiting for good or never end,
// and is refused with "Not a regular file". A file larger than MAX_FILE_BYTES is refused before
// anything is allocated.
std::variant<FileBytes, FileError> readWholeFile(std::string_view path);

struct ReadResult {
    midi::RowList rows;             // empty when the file could not be read
    std::optional<FileError> error; // set when the file could not be read
};

// Reads the whole command file and parses it. A file that cannot be read gives no rows and the
// reason. The caller logs the number of rows read, marker rows included.
ReadResult parseMidiFile(std::string_view path);

} // namespace core
