#include "tree/file_ops.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <variant>

namespace tree {
namespace fs = std::filesystem;
using core::closeFile;
using core::freeNameBeside;
using core::lastError;
using core::OpenFile;
using core::openNewFile;
using core::removeFolderOnly;
using core::TemporaryFile;

namespace {

// Writes the bytes to a new file with the given permission bits and checks the size it has on
// disk. FAT and exFAT keep no permission bits, so failing to set them is no error.
std::error_code writeCopy(const fs::path& path, std::span<const std::uint8_t> bytes,
                          std::optional<fs::perms> permissions) {
    if (const auto code = core::writeNewFileBytes(path, bytes)) {
        return code;
    }
    if (permissions) {
        std::error_code ignored;
        fs::permissions(path, *permissions, fs::perm_options::replace, ignored);
    }
    std::error_code code;
    const auto size = fs::file_size(path, code);
    if (!code && size != bytes.size()) {
        code = std::make_error_code(std::errc::io_error);
    }
    return code;
}

struct Source {
    midi::FileBytes bytes;
    std::optional<fs::perms> permissions;
};

std::variant<Source, midi::FileError> readSource(const std::string& file) {
    auto read = midi::readWholeFile(file);
    if (auto* error = std::get_if<midi::FileError>(&read)) {
        return std::move(*error);
    }
    Source source{std::move(std::get<midi::FileBytes>(read)), std::nullopt};
    std::error_code code;
    const auto status = fs::status(midi::pathFromText(file), code);
    if (!code) {
        source.permissions = status.permissions();
    }
    return source;
}

// A failed rename is mostly about the source (gone, locked); an occupied target about the target.
midi::FileError renameError(const std::string& from, const std::string& to, std::error_code code) {
    const bool about_target = code == std::errc::file_exists ||
                              code == std::errc::directory_not_empty ||
                              code == std::errc::is_a_directory;
    return midi::fileError(about_target ? to : from, code);
}

// The operation failed and undoing it failed as well: the user learns what was left where.
midi::FileError undoFailed(midi::FileError error, const std::string& undo, std::error_code code) {
    error.rollback = undo + ": " + code.message();
    return error;
}

} // namespace

bool isFolder(const std::string& path) {
    std::error_code code;
    return !path.empty() && fs::is_directory(midi::pathFromText(path), code);
}

bool isFile(const std::string& path) {
    return nameTaken(path) && !isFolder(path);
}

bool isRegularFile(const std::string& path) {
    std::error_code code;
    return !path.empty() && fs::is_regular_file(midi::pathFromText(path), code);
}

bool sameEntry(const std::string& first, const std::string& second) {
    return !first.empty() && !second.empty() &&
           core::sameFile(midi::pathFromText(first), midi::pathFromText(second));
}

bool folderListsExactName(const std::string& folder, std::string_view name) {
    std::error_code code;
    for (fs::directory_iterator entry(midi::pathFromText(folder), code), end; !code && entry != end;
         entry.increment(code)) {
        if (midi::textFromPath(entry->path().filename()) == name) {
            return true;
        }
    }
    return false;
}

FileResult makeFolder(const std::string& path) {
    std::error_code code;
    fs::create_directory(midi::pathFromText(path), code);
    return code ? FileResult(midi::fileError(path, code)) : std::nullopt;
}

FileResult createEmptyFile(const std::string& path) {
    errno = 0;
    OpenFile file = openNewFile(midi::pathFromText(path));
    if (!file) {
        return midi::fileError(path, lastError());
    }
    if (const auto code = closeFile(std::move(file))) {
        return midi::fileError(path, code);
    }
    return std::nullopt;
}

FileResult renameEntry(const std::string& from, const std::string& to) {
    const auto code = renameWithoutReplacing(midi::pathFromText(from), midi::pathFromText(to));
    return code ? FileResult(renameError(from, to, code)) : std::nullopt;
}

FileResult renameThroughTemporary(const std::string& from, const std::string& to,
                                  const RenameCall& rename) {
    const fs::path old_path = midi::pathFromText(from);
    const fs::path temporary = freeNameBeside(old_path, ".renaming-");
    if (const auto code = rename(old_path, temporary)) {
        return midi::fileError(from, code);
    }
    if (const auto code = rename(temporary, midi::pathFromText(to))) {
        auto error = midi::fileError(to, code);
        if (const auto undone = rename(temporary, old_path)) {
            return undoFailed(
                std::move(error),
                "could not rename " + midi::textFromPath(temporary) + " back to " + from, undone);
        }
        return error;
    }
    return std::nullopt;
}

FileResult moveFileTo(const std::string& file, const std::string& destination) {
    if (isFolder(file)) {
        return midi::fileError(file, std::make_error_code(std::errc::is_a_directory));
    }
    const auto code =
        renameWithoutReplacing(midi::pathFromText(file), midi::pathFromText(destination));
    if (code == std::errc::cross_device_link) {
        return moveFileByCopy(file, destination);
    }
    return code ? FileResult(renameError(file, destination, code)) : std::nullopt;
}

FileResult moveFileByCopy(const std::string& file, const std::string& destination,
                          const RemoveCall& remove) {
    auto read = readSource(file);
    if (auto* error = std::get_if<midi::FileError>(&read)) {
        return std::move(*error);
    }
    const Source& source = std::get<Source>(read);
    const fs::path target = midi::pathFromText(destination);
    TemporaryFile temporary(target, ".moving-");
    std::error_code code = writeCopy(temporary.path(), source.bytes, source.permissions);
    if (!code) {
        code = renameWithoutReplacing(temporary.path(), target);
    }
    if (code) {
        return midi::fileError(destination, code);
    }
    temporary.release();
    if (const auto kept = remove(midi::pathFromText(file))) {
        // Keep exactly one of the two: the source, which the user still sees in place.
        if (const auto undone = remove(target)) {
            return undoFailed(midi::fileError(file, kept),
                              "could not remove the copy " + destination, undone);
        }
        return midi::fileError(file, kept);
    }
    return std::nullopt;
}

FileResult copyFileTo(const std::string& file, const std::string& destination,
                      ExistingEntry existing) {
    auto read = readSource(file);
    if (auto* error = std::get_if<midi::FileError>(&read)) {
        return std::move(*error);
    }
    const Source& source = std::get<Source>(read);
    // The old file at the destination goes only once its replacement is complete.
    return replaceFile(
        destination, ".copying-",
        [&source](const fs::path& temporary) {
            return writeCopy(temporary, source.bytes, source.permissions);
        },
        existing);
}

FileResult removeFile(const std::string& path) {
    std::error_code code;
    fs::remove(midi::pathFromText(path), code);
    return code ? FileResult(midi::fileError(path, code)) : std::nullopt;
}

FileResult removeEmptyFolder(const std::string& path) {
    const auto code = removeFolderOnly(midi::pathFromText(path));
    return code ? FileResult(midi::fileError(path, code)) : std::nullopt;
}

} // namespace tree
