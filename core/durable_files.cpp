#include "core/durable_files.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace core {
namespace fs = std::filesystem;

namespace {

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

} // namespace

std::error_code lastError() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

std::error_code closeFile(OpenFile file) {
    return std::fclose(file.release()) == 0 ? std::error_code() : lastError();
}

OpenFile openNewFile(const fs::path& path) {
#ifdef _WIN32
    return OpenFile(::_wfopen(path.c_str(), L"wbx"));
#else
    return OpenFile(std::fopen(path.c_str(), "wbx"));
#endif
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
        fs::remove(path_, ignored);
    }
}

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
        fs::rename(temporary.path(), target, code);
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
    } else if (!flushToDevice(file.get())) {
        // A card may be pulled out right after a copy or a move; the bytes must be on it.
        code = lastError();
    }
    const std::error_code closed = closeFile(std::move(file));
    return code ? code : closed;
}

std::error_code writeNewFileBytes(const fs::path& path, std::span<const std::uint8_t> bytes) {
    return writeNewFileDurably(path, [bytes](std::FILE* file) {
        return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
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

} // namespace core
