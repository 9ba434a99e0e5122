#pragma once

#include "core/durable_files.hpp"
#include "core/paths.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

// A copy of a whole card in a folder of its own elsewhere, each file read back and compared.
namespace core {

// "syx backup 2026-12-18 0428" for that local time.
std::string backupFolderName(const std::tm& local_time);

// The first of "<folder>/<name>", "<folder>/<name> 2", "<folder>/<name> 3"... that names nothing.
PathText freeBackupPath(std::string_view folder, std::string_view name);

// Whether path is root or lies inside it, whatever links or relative texts lead there.
bool isInsideFolder(std::string_view path, std::string_view root);

// How far a backup is, read by the window while another thread copies.
struct BackupProgress {
    std::atomic<std::uint64_t> bytes_done{0};
    std::atomic<std::uint64_t> bytes_total{0}; // known once the card has been walked
    std::atomic<bool> over{false};
};

struct BackupResult {
    std::size_t files = 0;
    std::uint64_t bytes = 0;
    std::size_t left_out = 0;       // entries that are neither files nor folders, folder links too
    std::optional<FileError> error; // the file and the system's message; nothing when whole
    bool stopped = false;
};

// Copies one file, never over anything, and checks the copy: the default reads it back and
// compares it with what was read from the card. Tests put a failing step in its place.
using BackupFileCopy = std::function<FileResult(std::string_view file, std::string_view copy)>;
FileResult copyAndCompare(std::string_view file, std::string_view copy);

// Copies every folder and regular file under root (hidden ones included) into the new folder
// copy, which must not exist yet. The card is only read. When a step fails or stop is requested,
// everything made under copy is removed again, and the result says why. Sets progress.over last.
BackupResult backUpFolder(std::string_view root, std::string_view copy, BackupProgress& progress,
                          std::stop_token stop, const BackupFileCopy& copy_file = copyAndCompare);

} // namespace core
