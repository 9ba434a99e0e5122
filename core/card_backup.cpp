#include "core/card_backup.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

namespace core {
namespace fs = std::filesystem;

namespace {

struct Entry {
    fs::path relative;
    bool folder = false;
    std::uintmax_t size = 0;
    std::optional<FileError> unlisted; // a folder whose entries could not all be listed
};

// The card's folders and regular files, parents before their contents, and their bytes in all.
// A folder link is left out rather than followed: it may lead back into the card.
struct Walk {
    std::vector<Entry> entries;
    std::uint64_t bytes = 0;
    std::size_t left_out = 0;
};

// Lists folder into the walk, each subfolder's entries right after the subfolder; a subfolder
// that cannot be listed is marked and the walk goes on beside it. Returns why folder itself could
// not be listed (wholly or in part).
std::optional<FileError> walkFolder(const fs::path& root, const fs::path& folder, Walk& walk,
                                    const std::stop_token& stop) {
    std::error_code code;
    fs::directory_iterator entries(folder, code);
    for (const fs::directory_iterator end; !code && entries != end; entries.increment(code)) {
        if (stop.stop_requested()) {
            return std::nullopt;
        }
        const fs::directory_entry& entry = *entries;
        std::error_code type_code;
        // The copy takes no folder link.
        if (entry.is_directory(type_code) && !entry.is_symlink(type_code)) {
            const std::size_t at = walk.entries.size();
            walk.entries.push_back({entry.path().lexically_relative(root), true, 0, std::nullopt});
            if (auto unlisted = walkFolder(root, entry.path(), walk, stop)) {
                walk.entries[at].unlisted = std::move(unlisted);
            }
        } else if (entry.is_regular_file(type_code)) {
            const std::uintmax_t size = entry.file_size(type_code);
            walk.entries.push_back(
                {entry.path().lexically_relative(root), false, type_code ? 0 : size, std::nullopt});
            walk.bytes += type_code ? 0 : size;
        } else {
            ++walk.left_out;
        }
    }
    if (code) {
        return fileError(textFromPath(folder), code);
    }
    return std::nullopt;
}

// Whether the relative path inner lies inside the relative path outer.
bool isUnder(const fs::path& inner, const fs::path& outer) {
    return std::mismatch(outer.begin(), outer.end(), inner.begin(), inner.end()).first ==
           outer.end();
}

// Which failures a backup goes past. The card's side (a file that cannot be read, one larger than
// MAX_FILE_BYTES, a folder that cannot be listed) is what an ageing card does, and what a backup
// is for: that entry is left out and listed, and the rest is copied. The destination's side
// (full, read-only, pulled out, a copy that reads back otherwise) fails every file alike and is
// no fault of the card: the backup ends and its copy is removed. Only the destination's refusal
// of one name (another spelling of a name the copy holds already, on a destination that ignores
// letter case; a name too long, or with characters its file system does not take) is that
// entry's alone, as long as the folder it was to go in still stands: fusefat calls such a name
// "Operation not permitted", exfat-fuse "No such file or directory". Windows' own error for a
// name it does not take has no name in the generic category, and ends the backup.
bool refusesTheName(const FileError& error, const fs::path& target) {
    constexpr std::array NAME_REFUSALS = {std::errc::file_exists,
                                          std::errc::filename_too_long,
                                          std::errc::invalid_argument,
                                          std::errc::illegal_byte_sequence,
                                          std::errc::operation_not_permitted,
                                          std::errc::no_such_file_or_directory};
    // A FileError keeps the system's message only, formed from these same codes.
    const bool named = std::any_of(NAME_REFUSALS.begin(), NAME_REFUSALS.end(), [&](std::errc code) {
        return error.message == std::make_error_code(code).message();
    });
    std::error_code code;
    return named && error.rollback.empty() && fs::is_directory(target.parent_path(), code);
}

// Gives the copy made under the hidden name building the first free name of "<folder>/<name>",
// "<folder>/<name> 2"...: never over anything, even something that takes the free name meanwhile.
std::variant<PathText, std::error_code> nameCopy(const fs::path& building, std::string_view folder,
                                                 std::string_view name) {
    std::error_code code;
    for (int attempt = 0; attempt < 10; ++attempt) {
        PathText named = freeBackupPath(folder, name);
        code = renameWithoutReplacing(building, pathFromText(named));
        if (!code) {
            return named;
        }
        if (code != std::errc::file_exists) {
            break;
        }
    }
    return code;
}

// A folder under a hidden name beside copy, made by this backup.
std::variant<fs::path, std::error_code> makeBuildingFolder(std::string_view copy) {
    return claimHiddenName(pathFromText(copy), TemporaryUse::BackingUp, [](const fs::path& name) {
        std::error_code code;
        const bool made = fs::create_directory(name, code);
        // A folder already there is no error to create_directory: a taken name all the same.
        return NameClaim{code, !made && (!code || code == std::errc::file_exists)};
    });
}

std::size_t entriesIn(const fs::path& folder) {
    std::error_code code;
    std::size_t count = 0;
    for (fs::directory_iterator entry(folder, code), end; !code && entry != end;
         entry.increment(code)) {
        ++count;
    }
    return count;
}

} // namespace

std::string backupFolderName(const std::tm& local_time) {
    std::array<char, 32> text{};
    const std::size_t length =
        std::strftime(text.data(), text.size(), "%Y-%m-%d %H%M", &local_time);
    return "syx backup " + std::string(text.data(), length);
}

PathText freeBackupPath(std::string_view folder, std::string_view name) {
    PathText path = joinPath(folder, name);
    for (int number = 2; nameTaken(path); ++number) {
        path = joinPath(folder, std::string(name) + ' ' + std::to_string(number));
    }
    return path;
}

PathText wholeCard(std::string_view root) {
    const fs::path folder = pathFromText(root);
    const fs::path volume = volumeRoot(folder);
    std::error_code code;
    const fs::path above = fs::canonical(folder, code).parent_path();
    if (!volume.empty() && !code && (sameFile(folder, volume) || sameFile(above, volume))) {
        return PathText(textFromPath(volume));
    }
    return PathText(root);
}

bool isInsideFolder(std::string_view path, std::string_view root) {
    std::error_code code;
    fs::path folder = fs::weakly_canonical(pathFromText(path), code);
    if (code) {
        return false;
    }
    const fs::path outer = pathFromText(root);
    for (;;) {
        if (sameFile(folder, outer)) {
            return true;
        }
        const fs::path above = folder.parent_path();
        if (!folder.has_relative_path() || above == folder) {
            return false;
        }
        folder = above;
    }
}

FileResult copyAndCompare(std::string_view file, std::string_view copy) {
    auto read = readWholeFile(file);
    if (auto* error = std::get_if<FileError>(&read)) {
        return std::move(*error);
    }
    const FileBytes& bytes = std::get<FileBytes>(read);
    if (auto error = writeNewFile(copy, bytes)) {
        return error;
    }
    auto read_back = readWholeFile(copy);
    if (auto* error = std::get_if<FileError>(&read_back)) {
        return std::move(*error);
    }
    if (std::get<FileBytes>(read_back) != bytes) {
        return FileError{std::string(copy), "The copy differs from the file on the card", {}};
    }
    return std::nullopt;
}

BackupResult backUpFolder(std::string_view root, std::string_view copy, BackupProgress& progress,
                          std::stop_token stop, const BackupFileCopy& copy_file) {
    BackupResult result;
    result.folder = PathText(copy);
    const fs::path from = pathFromText(root);
    const auto finish = [&] {
        progress.over = true;
        return result;
    };
    if (nameTaken(copy)) {
        result.error = fileError(copy, std::make_error_code(std::errc::file_exists));
        return finish();
    }
    // The copy is made under a hidden name and takes its own only once it is whole, its folders
    // flushed: a destination pulled out or without power meanwhile holds no partial copy under
    // a backup's name.
    auto made = makeBuildingFolder(copy);
    if (const auto* failed = std::get_if<std::error_code>(&made)) {
        result.error = fileError(copy, *failed);
        return finish();
    }
    const fs::path to = std::get<fs::path>(made);
    const std::string building = textFromPath(to);
    std::error_code code;
    Walk walk;
    result.error = walkFolder(from, from, walk, stop);
    progress.bytes_total = walk.bytes;
    result.left_out = walk.left_out;
    // A folder whose copy could not be made: what the card holds in it is left out with it.
    std::optional<fs::path> unmade;
    std::uint64_t passed = 0;
    for (const Entry& entry : walk.entries) {
        if (result.error || stop.stop_requested()) {
            break;
        }
        if (unmade && isUnder(entry.relative, *unmade)) {
            passed += entry.size;
            progress.bytes_done = passed;
            continue;
        }
        const fs::path target = to / entry.relative;
        if (entry.folder) {
            // Every folder is made once: one already there is another spelling of one made before.
            if (!fs::create_directory(target, code) && !code) {
                code = std::make_error_code(std::errc::file_exists);
            }
            if (!code) {
                // Its name in the folder above must reach the destination too.
                if (const auto flushed = flushFolder(target.parent_path())) {
                    result.error = fileError(textFromPath(target), flushed);
                    continue;
                }
                if (entry.unlisted) {
                    result.missing.push_back(*entry.unlisted);
                }
                continue;
            }
            FileError error = fileError(textFromPath(target), code);
            if (!refusesTheName(error, target)) {
                result.error = std::move(error);
                continue;
            }
            result.missing.push_back(std::move(error));
            unmade = entry.relative;
            continue;
        }
        const std::string source = textFromPath(from / entry.relative);
        passed += entry.size;
        if (auto error = copy_file(source, textFromPath(target))) {
            if (error->path != source && !refusesTheName(*error, target)) {
                result.error = std::move(error);
                continue;
            }
            result.missing.push_back(std::move(*error));
            progress.bytes_done = passed;
            continue;
        }
        std::error_code size_code;
        const std::uintmax_t size = fs::file_size(target, size_code);
        ++result.files;
        result.bytes += size_code ? 0 : size;
        progress.bytes_done = passed;
    }
    result.stopped = !result.error && stop.stop_requested();
    if (!result.error && !result.stopped) {
        const std::size_t held = entriesIn(to);
        const std::string folder(containingFolder(copy));
        const std::string name(baseName(copy));
        auto named = nameCopy(to, folder, result.missing.empty() ? name : name + " (incomplete)");
        if (std::holds_alternative<std::error_code>(named) && !result.missing.empty()) {
            // Kept under the backup's own name then, which the console says is incomplete.
            result.not_renamed = fileError(copy, std::get<std::error_code>(named));
            named = nameCopy(to, folder, name);
        }
        if (const auto* failed = std::get_if<std::error_code>(&named)) {
            result.error = fileError(copy, *failed);
            result.not_renamed.reset();
        } else {
            result.folder = std::get<PathText>(std::move(named));
            // What the copy could not hold is named where the user finds its folder.
            for (FileError& error : result.missing) {
                if (error.path.starts_with(building) && error.path.size() > building.size() &&
                    (error.path[building.size()] == '/' ||
                     error.path[building.size()] ==
                         static_cast<char>(fs::path::preferred_separator))) {
                    error.path = result.folder.text() + error.path.substr(building.size());
                }
            }
            const fs::path named_path = pathFromText(result.folder);
            // fusefat 0.1a empties a folder it renames.
            if (entriesIn(named_path) != held) {
                result.error = FileError{result.folder.text(),
                                         "The copy lost its contents when its folder was renamed",
                                         {}};
            } else if (const auto flushed = flushFolder(named_path.parent_path())) {
                // The copy stands under its name, which the destination may not have kept.
                result.error = fileError(result.folder, flushed);
            }
            return finish();
        }
    }
    // Only what this backup made: the folder did not exist before it.
    fs::remove_all(to, code);
    if (code && result.error) {
        result.error = undoFailed(std::move(*result.error),
                                  "could not remove the partial copy " + building, code);
    } else if (code) {
        result.error = fileError(building, code);
    }
    result.missing.clear();
    return finish();
}

} // namespace core
