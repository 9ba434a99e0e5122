#include "tree/file_ops.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <span>
#include <variant>

#ifdef _WIN32
#include <direct.h>
#include <io.h>
#else
#include <unistd.h>
#endif
#ifndef _WIN32
#include <fcntl.h>
#endif

namespace tree {
namespace fs = std::filesystem;

namespace {

std::error_code lastError() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

// Unlike std::filesystem::remove, this never removes a file or a link in place of the folder.
std::error_code removeFolderOnly(const fs::path& path) {
    errno = 0;
#ifdef _WIN32
    const int result = ::_wrmdir(path.c_str());
#else
    const int result = ::rmdir(path.c_str());
#endif
    return result == 0 ? std::error_code() : lastError();
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Closed however the scope is left, an exception included; closeFile on the way out of a
// write reports what the closing itself lost.
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// fclose writes out what is still buffered, so its failure is a failed write.
std::error_code closeFile(OpenFile file) {
    return std::fclose(file.release()) == 0 ? std::error_code() : lastError();
}

// "x": fails rather than open someone else's file.
OpenFile openNewFile(const fs::path& path) {
#ifdef _WIN32
    return OpenFile(::_wfopen(path.c_str(), L"wbx"));
#else
    return OpenFile(std::fopen(path.c_str(), "wbx"));
#endif
}

#ifndef _WIN32
// A folder's descriptor, closed however the scope is left.
class OpenFolder {
public:
    explicit OpenFolder(int descriptor) : descriptor_(descriptor) {}
    ~OpenFolder() {
        if (descriptor_ >= 0) {
            ::close(descriptor_);
        }
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    int get() const { return descriptor_; }

private:
    int descriptor_;
};
#endif

bool flushToDevice(std::FILE* file) {
#ifdef _WIN32
    return ::_commit(::_fileno(file)) == 0;
#else
    return ::fsync(::fileno(file)) == 0;
#endif
}

std::error_code writeNewFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return writeNewFileDurably(path, [bytes](std::FILE* file) {
        return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
}

// A hidden name beside target that nothing occupies yet, so that a leftover is not shown.
fs::path freeNameBeside(const fs::path& target, const std::string& tag) {
    fs::path candidate;
    for (int attempt = 0; attempt < 1000; ++attempt) {
        fs::path name(".");
        name += target.filename();
        name += tag + std::to_string(attempt);
        candidate = target.parent_path() / name;
        if (!nameTaken(midi::textFromPath(candidate))) {
            break;
        }
    }
    return candidate;
}

// A hidden file beside its target that goes again unless it took the target's place: after a
// failed step and after an exception alike.
class TemporaryFile {
public:
    TemporaryFile(const fs::path& target, const std::string& tag)
        : path_(freeNameBeside(target, tag)) {}
    ~TemporaryFile() {
        if (!path_.empty()) {
            std::error_code ignored;
            fs::remove(path_, ignored);
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const fs::path& path() const { return path_; }
    // The file now stands under the target's name: nothing is left to remove.
    void release() { path_.clear(); }

private:
    fs::path path_;
};

// Writes the bytes to a new file with the given permission bits and checks the size it has on
// disk. FAT and exFAT keep no permission bits, so failing to set them is no error.
std::error_code writeCopy(const fs::path& path, std::span<const std::uint8_t> bytes,
                          std::optional<fs::perms> permissions) {
    if (const auto code = writeNewFile(path, bytes)) {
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

// rename() replaces an existing target without a word; where the system can refuse instead, it
// does so in the same step, so nothing that appears meanwhile is lost either.
std::error_code renameWithoutReplacing(const fs::path& from, const fs::path& to) {
#ifdef __linux__
    errno = 0;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    const int error = errno;
    // Older kernels and some file systems do not know the flag; fall back to look-then-rename.
    if (error != EINVAL && error != ENOSYS) {
        return std::error_code(error, std::generic_category());
    }
#endif
    std::error_code code;
    if (fs::exists(fs::symlink_status(to, code))) {
        return std::make_error_code(std::errc::file_exists);
    }
    fs::rename(from, to, code);
    return code;
}

std::error_code removeEntry(const fs::path& path) {
    std::error_code code;
    fs::remove(path, code);
    return code;
}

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

bool nameTaken(const std::string& path) {
    std::error_code code;
    return !path.empty() && fs::exists(fs::symlink_status(midi::pathFromText(path), code));
}

bool sameEntry(const std::string& first, const std::string& second) {
    std::error_code code;
    return !first.empty() && !second.empty() &&
           fs::equivalent(midi::pathFromText(first), midi::pathFromText(second), code);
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

FileResult replaceFile(const std::string& path, const std::string& tag,
                       const TemporaryWriter& write_temporary, ExistingEntry existing) {
    const fs::path target = midi::pathFromText(path);
    TemporaryFile temporary(target, tag);
    std::error_code code = write_temporary(temporary.path());
    if (!code && existing == ExistingEntry::Keep) {
        code = renameWithoutReplacing(temporary.path(), target);
    } else if (!code) {
        fs::rename(temporary.path(), target, code);
    }
    if (code) {
        return midi::fileError(path, code);
    }
    temporary.release();
    flushFolder(target.parent_path().empty() ? fs::path(".") : target.parent_path());
    return std::nullopt;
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

std::error_code writeNewFileDurably(const fs::path& path, const ContentWriter& write) {
    errno = 0;
    OpenFile file = openNewFile(path);
    if (!file) {
        return lastError();
    }
    std::error_code code;
    if (!write(file.get())) {
        code = lastError();
    } else if (std::fflush(file.get()) != 0) {
        code = lastError();
    } else if (!flushToDevice(file.get())) {
        // A card may be pulled out right after a copy or a move; the bytes must be on it.
        code = lastError();
    }
    const std::error_code closed = closeFile(std::move(file));
    return code ? code : closed;
}

void flushFolder(const fs::path& folder) {
#ifndef _WIN32
    const OpenFolder descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (descriptor.get() >= 0) {
        ::fsync(descriptor.get());
    }
#else
    (void)folder;
#endif
}

} // namespace tree
