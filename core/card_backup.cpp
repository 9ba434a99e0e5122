#include "core/card_backup.hpp"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace core {
namespace fs = std::filesystem;

namespace {

struct Entry {
    fs::path relative;
    bool folder = false;
};

// The card's folders and regular files, parents before their contents, and their bytes in all.
// A folder link is left out rather than followed: it may lead back into the card.
struct Walk {
    std::vector<Entry> entries;
    std::uint64_t bytes = 0;
    std::size_t left_out = 0;
    std::optional<FileError> error;
};

Walk walkCard(const fs::path& root, const std::stop_token& stop) {
    Walk walk;
    std::error_code code;
    fs::recursive_directory_iterator entries(root, code);
    // The entry last reached: a folder that cannot be listed fails the step after it.
    fs::path last = root;
    for (const fs::recursive_directory_iterator end; !code && entries != end;
         entries.increment(code)) {
        if (stop.stop_requested()) {
            return walk;
        }
        const fs::directory_entry& entry = *entries;
        last = entry.path();
        std::error_code type_code;
        // The iterator enters no folder link, and the copy takes none either.
        if (entry.is_directory(type_code) && !entry.is_symlink(type_code)) {
            walk.entries.push_back({entry.path().lexically_relative(root), true});
        } else if (entry.is_regular_file(type_code)) {
            walk.entries.push_back({entry.path().lexically_relative(root), false});
            walk.bytes += entry.file_size(type_code);
        } else {
            ++walk.left_out;
        }
    }
    if (code) {
        walk.error = fileError(textFromPath(last), code);
    }
    return walk;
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

bool isInsideFolder(std::string_view path, std::string_view root) {
    std::error_code code;
    const fs::path inner = fs::weakly_canonical(pathFromText(path), code);
    const fs::path outer = fs::weakly_canonical(pathFromText(root), code);
    if (code) {
        return false;
    }
    const fs::path relative = inner.lexically_relative(outer);
    return !relative.empty() && *relative.begin() != "..";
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
    const fs::path from = pathFromText(root);
    const fs::path to = pathFromText(copy);
    const auto finish = [&] {
        progress.over = true;
        return result;
    };
    std::error_code code;
    if (!fs::create_directory(to, code)) {
        result.error = fileError(copy, code ? code : std::make_error_code(std::errc::file_exists));
        return finish();
    }
    const Walk walk = walkCard(from, stop);
    progress.bytes_total = walk.bytes;
    result.left_out = walk.left_out;
    result.error = walk.error;
    for (const Entry& entry : walk.entries) {
        if (result.error || stop.stop_requested()) {
            break;
        }
        const fs::path target = to / entry.relative;
        if (entry.folder) {
            fs::create_directory(target, code);
            if (code) {
                result.error = fileError(textFromPath(target), code);
            }
            continue;
        }
        const std::string source = textFromPath(from / entry.relative);
        if (auto error = copy_file(source, textFromPath(target))) {
            result.error = std::move(error);
            continue;
        }
        std::error_code size_code;
        const std::uintmax_t size = fs::file_size(target, size_code);
        ++result.files;
        result.bytes += size_code ? 0 : size;
        progress.bytes_done = result.bytes;
    }
    result.stopped = !result.error && stop.stop_requested();
    if (result.error || result.stopped) {
        // Only what this backup made: the folder did not exist before it.
        fs::remove_all(to, code);
        if (code && result.error) {
            result.error =
                undoFailed(std::move(*result.error),
                           "could not remove the partial copy " + std::string(copy), code);
        } else if (code) {
            result.error = fileError(copy, code);
        }
    }
    return finish();
}

} // namespace core
