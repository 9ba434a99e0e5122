#include "tree/file_ops.hpp"

#include "core/paths.hpp"

#include <filesystem>
#include <system_error>
#include <variant>

namespace tree {
namespace fs = std::filesystem;
using core::FileResult;

namespace {

// A failed rename is mostly about the source (gone, locked); an occupied target about the target.
core::FileError renameError(std::string_view from, std::string_view to, std::error_code code) {
    const bool about_target = code == std::errc::file_exists ||
                              code == std::errc::directory_not_empty ||
                              code == std::errc::is_a_directory;
    return core::fileError(about_target ? to : from, code);
}

// Makes a rename reach the card: the new name's folder first, so that a card that keeps only one
// of the two folders holds the entry twice rather than nowhere.
FileResult keepRenamed(const fs::path& from, std::string_view to) {
    const fs::path to_folder = core::folderOf(core::pathFromText(to));
    const fs::path from_folder = core::folderOf(from);
    std::error_code code = core::flushFolder(to_folder);
    if (!code && from_folder.lexically_normal() != to_folder.lexically_normal()) {
        code = core::flushFolder(from_folder);
    }
    return code ? FileResult(core::fileError(to, code)) : std::nullopt;
}

// The change of names in the folder that holds path made to reach the card.
FileResult keepFolderOf(std::string_view path) {
    const auto code = core::flushFolder(core::folderOf(core::pathFromText(path)));
    return code ? FileResult(core::fileError(path, code)) : std::nullopt;
}

} // namespace

bool isFolder(std::string_view path) {
    std::error_code code;
    return !path.empty() && fs::is_directory(core::pathFromText(path), code);
}

bool isFile(std::string_view path) {
    return core::nameTaken(path) && !isFolder(path);
}

bool isRegularFile(std::string_view path) {
    std::error_code code;
    return !path.empty() && fs::is_regular_file(core::pathFromText(path), code);
}

bool sameEntry(std::string_view first, std::string_view second) {
    return !first.empty() && !second.empty() &&
           core::sameFile(core::pathFromText(first), core::pathFromText(second));
}

bool folderListsExactName(std::string_view folder, std::string_view name) {
    std::error_code code;
    for (fs::directory_iterator entry(core::pathFromText(folder), code), end; !code && entry != end;
         entry.increment(code)) {
        if (core::textFromPath(entry->path().filename()) == name) {
            return true;
        }
    }
    return false;
}

FileResult makeFolder(std::string_view path) {
    std::error_code code;
    fs::create_directory(core::pathFromText(path), code);
    return code ? FileResult(core::fileError(path, code)) : keepFolderOf(path);
}

FileResult renameEntry(std::string_view from, std::string_view to) {
    const fs::path old_path = core::pathFromText(from);
    if (const auto code = core::renameWithoutReplacing(old_path, core::pathFromText(to))) {
        return renameError(from, to, code);
    }
    return keepRenamed(old_path, to);
}

FileResult renameThroughTemporary(std::string_view from, std::string_view to,
                                  const core::RenameCall& rename) {
    const fs::path old_path = core::pathFromText(from);
    // Each name is tried by the rename itself, which never replaces.
    const auto claimed =
        core::claimHiddenName(old_path, core::TemporaryUse::Renaming, [&](const fs::path& name) {
            const std::error_code code = rename(old_path, name);
            return core::NameClaim{code, code == std::errc::file_exists};
        });
    if (const auto* code = std::get_if<std::error_code>(&claimed)) {
        return core::fileError(from, *code);
    }
    const fs::path& temporary = std::get<fs::path>(claimed);
    if (const auto placed = rename(temporary, core::pathFromText(to))) {
        auto error = core::fileError(to, placed);
        if (const auto undone = rename(temporary, old_path)) {
            return core::undoFailed(std::move(error),
                                    "could not rename " + core::textFromPath(temporary) +
                                        " back to " + std::string(from),
                                    undone);
        }
        return error;
    }
    return keepRenamed(old_path, to);
}

FileResult changeLetterCase(std::string_view from, std::string_view to) {
    if (!core::nameTaken(to)) {
        return renameEntry(from, to); // letter case tells the two names apart here
    }
    const std::string folder(core::containingFolder(to));
    const std::string_view name = core::baseName(to);
    if (!sameEntry(from, to) && folderListsExactName(folder, name)) {
        return core::fileError(to, std::make_error_code(std::errc::file_exists));
    }
    // The new spelling is the file itself: a complete copy takes its place in one rename. Where
    // no copy can be made (a full card), or the file system kept the old spelling for the entry
    // the copy replaced, the entry goes through a temporary name.
    std::error_code code;
    if (fs::is_regular_file(fs::symlink_status(core::pathFromText(from), code)) &&
        !core::copyFile(from, to, core::ExistingEntry::Replace) &&
        folderListsExactName(folder, name)) {
        return std::nullopt;
    }
    return renameThroughTemporary(from, to);
}

FileResult moveFileTo(std::string_view file, std::string_view destination) {
    if (isFolder(file)) {
        return core::fileError(file, std::make_error_code(std::errc::is_a_directory));
    }
    const fs::path source = core::pathFromText(file);
    const auto code = core::renameWithoutReplacing(source, core::pathFromText(destination));
    if (code == std::errc::cross_device_link) {
        return core::moveFileByCopy(file, destination);
    }
    return code ? FileResult(renameError(file, destination, code))
                : keepRenamed(source, destination);
}

FileResult removeFile(std::string_view path) {
    std::error_code code;
    fs::remove(core::pathFromText(path), code);
    return code ? FileResult(core::fileError(path, code)) : keepFolderOf(path);
}

FileResult removeEmptyFolder(std::string_view path) {
    const auto code = core::removeFolderOnly(core::pathFromText(path));
    return code ? FileResult(core::fileError(path, code)) : keepFolderOf(path);
}

} // namespace tree
