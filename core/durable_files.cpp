#include "core/durable_files.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>

namespace core {
namespace fs = std::filesystem;

std::error_code lastError() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

std::error_code closeFile(OpenFile file) {
    return std::fclose(file.release()) == 0 ? std::error_code() : lastError();
}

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

TemporaryFile::TemporaryFile(const fs::path& target, const std::string& tag)
    : path_(freeNameBeside(target, tag)) {}

TemporaryFile::~TemporaryFile() {
    if (!path_.empty()) {
        std::error_code ignored;
        // It may carry the replaced file's bits, and Windows removes no read-only file.
        fs::permissions(path_, fs::perms::owner_write, fs::perm_options::add, ignored);
        fs::remove(path_, ignored);
    }
}

std::error_code renameAfterLooking(const fs::path& from, const fs::path& to) {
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

bool nameTaken(const std::string& path) {
    std::error_code code;
    return !path.empty() && fs::exists(fs::symlink_status(midi::pathFromText(path), code));
}

FileResult replaceFile(const std::string& path, const std::string& tag,
                       const TemporaryWriter& write_temporary, ExistingEntry existing) {
    const fs::path target = midi::pathFromText(path);
    TemporaryFile temporary(target, tag);
    std::error_code code = write_temporary(temporary.path());
    if (!code && existing == ExistingEntry::Keep) {
        code = renameWithoutReplacing(temporary.path(), target);
    } else if (!code) {
        code = renameReplacing(temporary.path(), target);
    }
    if (code) {
        return midi::fileError(path, code);
    }
    temporary.release();
    flushFolder(target.parent_path().empty() ? fs::path(".") : target.parent_path());
    return std::nullopt;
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
    } else {
        // A card may be pulled out right after a copy or a move; the bytes must be on it.
        code = flushToDevice(file.get());
    }
    const std::error_code closed = closeFile(std::move(file));
    return code ? code : closed;
}

std::error_code writeNewFileBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return writeNewFileDurably(path, [bytes](std::FILE* file) {
        return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
}

} // namespace core
