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
#include <vector>

// A copy of a whole card in a folder of its own elsewhere, each file read back and compared.
namespace core {

// "syx backup 2026-12-18 0428" for that local time.
std::string backupFolderName(const std::tm& local_time);

// The first of "<folder>/<name>", "<folder>/<name> 2", "<folder>/<name> 3"... that names nothing.
PathText freeBackupPath(std::string_view folder, std::string_view name);

// The folder a whole card takes, given the card's root folder: the card's volume when the root is
// that volume's top or a folder at its top, as a card's `syx` folder is, so that no backup goes
// elsewhere on the card it is to survive. A root deeper down is a copy on a computer's disk, the
// rest of which is no part of the card: then the root folder alone.
PathText wholeCard(std::string_view root);

// Whether path is root or lies inside it: path or a folder above it is the same file as root,
// whatever links, relative texts or letter case lead there. The FUSE drivers of FAT and exFAT
// number each spelling of a name apart, so that there another spelling of root itself is not the
// same file; a volume's root, which the system spells, is.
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
    std::size_t left_out = 0; // entries that are neither files nor folders, folder links too
    // The card's files and folders that could not be copied, each with the system's message, in
    // the card's order. A folder stands for what it holds.
    std::vector<FileError> missing;
    PathText folder; // where the copy stands: its own name, or its "(incomplete)" one
    // An incomplete copy that could not take its "(incomplete)" name, and why.
    std::optional<FileError> not_renamed;
    // What ended the backup, the copy removed; or, with the copy standing in folder, why the
    // destination may not have kept it. Nothing otherwise.
    std::optional<FileError> error;
    bool stopped = false;
};

// Copies one file, never over anything, and checks the copy: the default reads it back and
// compares it with what was read from the card. Tests put a failing step in its place.
using BackupFileCopy = std::function<FileResult(std::string_view file, std::string_view copy)>;
FileResult copyAndCompare(std::string_view file, std::string_view copy);

// Copies every folder and regular file under root (hidden ones included) into the new folder
// copy, which must not exist yet. The copy is made in a hidden folder beside it, every folder
// flushed, and takes its name only once it is whole, then the folder it stands in is flushed, so
// that a destination that loses its power holds no partial copy under a backup's name. The card
// is only read. What cannot be copied from the card is left out and listed, and the copy, kept
// without it, takes the first free name of "<copy> (incomplete)", " 2"... When the destination
// fails, the card's root folder cannot be listed, or stop is requested, everything the backup made
// is removed again, and the result says why. Sets progress.over last.
BackupResult backUpFolder(std::string_view root, std::string_view copy, BackupProgress& progress,
                          std::stop_token stop, const BackupFileCopy& copy_file = copyAndCompare);

} // namespace core
