#include "core/platform_files_posix.hpp"

#include "core/platform_files.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// What every POSIX system does alike; platform_files_linux.cpp and platform_files_macos.cpp hold
// the calls where they differ.
namespace core {
namespace fs = std::filesystem;

namespace {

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

} // namespace

std::error_code flushToDevice(std::FILE* file) {
    errno = 0;
    return flushDescriptor(::fileno(file)) ? std::error_code() : lastError();
}

std::error_code flushFolder(const fs::path& folder) {
    errno = 0;
    const OpenFolder descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (descriptor.get() < 0) {
        return errno == EACCES || errno == EPERM ? std::error_code() : lastError();
    }
    errno = 0;
    if (flushDescriptor(descriptor.get())) {
        return {};
    }
    // The answers of file systems that flush no folder.
    const int error = errno;
    if (error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS ||
        error == EBADF) {
        return {};
    }
    return lastError();
}

OpenFile openNewFile(const fs::path& path) {
    // "x": fails rather than open someone else's file.
    return OpenFile(std::fopen(path.c_str(), "wbx"));
}

std::error_code renameReplacing(const fs::path& from, const fs::path& to) {
    errno = 0;
    return std::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : lastError();
}

bool sameFile(const fs::path& first, const fs::path& second) {
    std::error_code code;
    return fs::equivalent(first, second, code);
}

// Up from the path for as long as the folder above lies on the same device: a mount point's
// parent lies on another one.
fs::path volumeRoot(const fs::path& path) {
    std::error_code code;
    fs::path folder = fs::canonical(path, code);
    struct stat here {};
    if (code || ::stat(folder.c_str(), &here) != 0) {
        return {};
    }
    while (folder.has_relative_path()) {
        const fs::path above = folder.parent_path();
        struct stat there {};
        if (::stat(above.c_str(), &there) != 0 || there.st_dev != here.st_dev) {
            break;
        }
        folder = above;
    }
    return folder;
}

std::error_code removeFolderOnly(const fs::path& path) {
    errno = 0;
    return ::rmdir(path.c_str()) == 0 ? std::error_code() : lastError();
}

} // namespace core
