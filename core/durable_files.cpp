#include "core/durable_files.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <utility>
#include <variant>

namespace core {
namespace fs = std::filesystem;

std::error_code lastError() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

std::error_code renameAfterLooking(const fs::path& from, const fs::path& to) {
    std::error_code code;
    if (fs::exists(fs::symlink_status(to, code))) {
        return std::make_error_code(std::errc::file_exists);
    }
    fs::rename(from, to, code);
    return code;
}

fs::path folderOf(const fs::path& path) {
    return path.parent_path().empty() ? fs::path(".") : path.parent_path();
}

std::error_code removeEntry(const fs::path& path) {
    std::error_code code;
    fs::remove(path, code);
    return code;
}

namespace {

class FileSink final : public ContentSink {
public:
    explicit FileSink(std::FILE* file) : file_(file) {}

    bool write(std::span<const std::uint8_t> bytes) override {
        errno = 0;
        if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
            error_ = lastError();
            return false;
        }
        written_ += bytes.size();
        return true;
    }
    std::error_code error() const { return error_; }
    std::uintmax_t written() const { return written_; }

private:
    std::FILE* file_;
    std::error_code error_;
    std::uintmax_t written_ = 0;
};

// A file this process created: closed and removed again unless kept, after a failed step and
// after an exception alike. A name is ours only once the exclusive create has made it, so the
// clean-up never removes a file another writer made under it.
class CreatedFile {
public:
    CreatedFile() = default;
    ~CreatedFile() {
        file_.reset(); // Windows removes no open file
        if (!path_.empty()) {
            std::error_code ignored;
            // It may carry the replaced file's bits, and Windows removes no read-only file.
            fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add, ignored);
            fs::remove(path_, ignored);
        }
    }
    CreatedFile(const CreatedFile&) = delete;
    CreatedFile& operator=(const CreatedFile&) = delete;

    std::error_code createAt(const fs::path& path) {
        errno = 0;
        file_ = openNewFile(path);
        if (!file_) {
            return lastError();
        }
        path_ = path;
        return {};
    }

    // Name and file in one step: each hidden name beside target is tried with the exclusive
    // create itself, never looked at first, so no other writer's file can slip in between.
    std::error_code createBeside(const fs::path& target, TemporaryUse use) {
        const auto claimed = claimHiddenName(target, use, [this](const fs::path& name) {
            const std::error_code code = createAt(name);
            // Windows calls a name held by a folder, or by a file on its way out, "access
            // denied": a taken name all the same.
            return NameClaim{
                code, code && (code == std::errc::file_exists || nameTaken(textFromPath(name)))};
        });
        const auto* error = std::get_if<std::error_code>(&claimed);
        return error != nullptr ? *error : std::error_code();
    }

    const fs::path& path() const { return path_; }
    std::FILE* file() const { return file_.get(); }

    // fclose writes out what is still buffered, so its failure is a failed write.
    std::error_code close() {
        errno = 0;
        return std::fclose(file_.release()) == 0 ? std::error_code() : lastError();
    }

    // The file now stands where it belongs: nothing is left to remove.
    void keep() { path_.clear(); }

private:
    fs::path path_;
    OpenFile file_;
};

struct Content {
    const ContentWriter& write;
    std::optional<fs::perms> permissions; // none: the system's default for a new file
};

ContentWriter writerOf(std::span<const std::uint8_t> bytes) {
    return [bytes](ContentSink& sink) { return sink.write(bytes); };
}

// Writes the content into the created file, makes it reach the device and closes it; then the
// permission bits, and the size on the device checked against what was written.
std::error_code fill(CreatedFile& created, const Content& content) {
    FileSink sink(created.file());
    std::error_code code;
    errno = 0;
    if (!content.write(sink)) {
        code = sink.error() ? sink.error() : lastError();
    } else if (std::fflush(created.file()) != 0) {
        code = lastError();
    } else {
        // A card may be pulled out right after; the bytes must be on it.
        code = flushToDevice(created.file());
    }
    const std::error_code closed = created.close();
    if (code || closed) {
        return code ? code : closed;
    }
    if (content.permissions) {
        // FAT and exFAT keep no permission bits: no error.
        std::error_code ignored;
        fs::permissions(created.path(), *content.permissions, fs::perm_options::replace, ignored);
    }
    const auto size = fs::file_size(created.path(), code);
    if (!code && size != sink.written()) {
        code = std::make_error_code(std::errc::io_error);
    }
    return code;
}

// The created file stays, and its name in the folder is made to survive the card being pulled
// out (Windows' renames wrote through already). A folder that could not be flushed fails the
// write, though the file stands under its name: the card may not have kept it there.
FileResult keepDurably(CreatedFile& created, std::string_view path, const fs::path& target) {
    created.keep();
    if (const auto code = flushFolder(folderOf(target))) {
        return fileError(path, code);
    }
    return std::nullopt;
}

// The content in a hidden file beside path, which `rename` then puts in path's place. placed, where
// given, tells whether it took the place, which it may have even when the write failed.
FileResult putInPlace(std::string_view path, TemporaryUse use, const Content& content,
                      const RenameCall& rename, bool* placed = nullptr) {
    const fs::path target = pathFromText(path);
    CreatedFile temporary;
    std::error_code code = temporary.createBeside(target, use);
    if (!code) {
        code = fill(temporary, content);
    }
    if (!code) {
        code = rename(temporary.path(), target);
    }
    if (code) {
        return fileError(path, code);
    }
    if (placed != nullptr) {
        *placed = true;
    }
    return keepDurably(temporary, path, target);
}

// Undoes the copy of a move that could not be completed: the card then holds the file once, at
// its source, which the user still sees in place.
FileError removeCopy(FileError error, std::string_view destination, const RemoveCall& remove) {
    const fs::path copy = pathFromText(destination);
    std::error_code undone = remove(copy);
    if (!undone) {
        undone = flushFolder(folderOf(copy));
    }
    if (undone) {
        return undoFailed(std::move(error), "could not remove the copy " + std::string(destination),
                          undone);
    }
    return error;
}

struct Source {
    FileBytes bytes;
    std::optional<fs::perms> permissions;
};

std::variant<Source, FileError> readSource(std::string_view file) {
    auto read = readWholeFile(file);
    if (auto* error = std::get_if<FileError>(&read)) {
        return std::move(*error);
    }
    Source source{std::move(std::get<FileBytes>(read)), std::nullopt};
    std::error_code code;
    const auto status = fs::status(pathFromText(file), code);
    if (!code) {
        source.permissions = status.permissions();
    }
    return source;
}

} // namespace

FileResult writeNewFile(std::string_view path, std::span<const std::uint8_t> bytes) {
    const ContentWriter write = writerOf(bytes);
    if (!bytes.empty()) {
        return putInPlace(path, TemporaryUse::Writing, Content{write, std::nullopt},
                          renameWithoutReplacing);
    }
    const fs::path target = pathFromText(path);
    CreatedFile created;
    std::error_code code = created.createAt(target);
    if (!code) {
        code = fill(created, Content{write, std::nullopt});
    }
    if (code) {
        return fileError(path, code);
    }
    return keepDurably(created, path, target);
}

FileResult replaceFile(std::string_view path, const ContentWriter& write,
                       const RenameCall& rename) {
    std::error_code code;
    const auto status = fs::status(pathFromText(path), code);
    if (fs::is_directory(status)) {
        return fileError(path, std::make_error_code(std::errc::is_a_directory));
    }
    std::optional<fs::perms> permissions;
    if (fs::exists(status)) {
        permissions = status.permissions();
    }
    return putInPlace(path, TemporaryUse::Saving, Content{write, permissions}, rename);
}

FileResult replaceFile(std::string_view path, std::span<const std::uint8_t> bytes) {
    return replaceFile(path, writerOf(bytes));
}

FileResult copyFile(std::string_view file, std::string_view destination, ExistingEntry existing) {
    auto read = readSource(file);
    if (auto* error = std::get_if<FileError>(&read)) {
        return std::move(*error);
    }
    const Source& source = std::get<Source>(read);
    const ContentWriter write = writerOf(source.bytes);
    // The old file at the destination goes only once its replacement is complete.
    return putInPlace(destination, TemporaryUse::Copying, Content{write, source.permissions},
                      existing == ExistingEntry::Keep ? renameWithoutReplacing : renameReplacing);
}

FileResult moveFileByCopy(std::string_view file, std::string_view destination,
                          const RemoveCall& remove) {
    auto read = readSource(file);
    if (auto* error = std::get_if<FileError>(&read)) {
        return std::move(*error);
    }
    const Source& source = std::get<Source>(read);
    const ContentWriter write = writerOf(source.bytes);
    bool placed = false;
    if (auto error =
            putInPlace(destination, TemporaryUse::Moving, Content{write, source.permissions},
                       renameWithoutReplacing, &placed)) {
        // A copy whose folder could not be flushed may not have been kept: the source stays.
        return placed ? removeCopy(std::move(*error), destination, remove) : std::move(error);
    }
    const fs::path source_path = pathFromText(file);
    if (const auto kept = remove(source_path)) {
        return removeCopy(fileError(file, kept), destination, remove);
    }
    // Until the card keeps the removal too, the file may come back beside its copy.
    if (const auto code = flushFolder(folderOf(source_path))) {
        return fileError(file, code);
    }
    return std::nullopt;
}

} // namespace core
