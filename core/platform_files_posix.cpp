#include "core/platform_files.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace core {
namespace fs = std::filesystem;

namespace {

std::error_code errnoCode() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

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

OpenFile openNewFile(const fs::path& path) {
    // "x": fails rather than open someone else's file.
    return OpenFile(std::fopen(path.c_str(), "wbx"));
}

std::error_code flushToDevice(std::FILE* file) {
    return ::fsync(::fileno(file)) == 0 ? std::error_code() : errnoCode();
}

std::error_code renameWithoutReplacing(const fs::path& from, const fs::path& to) {
#ifdef RENAME_NOREPLACE
    errno = 0;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    const int error = errno;
    // Older kernels and some file systems do not know the flag.
    if (error != EINVAL && error != ENOSYS) {
        return std::error_code(error, std::generic_category());
    }
#endif
    return renameAfterLooking(from, to);
}

std::error_code renameReplacing(const fs::path& from, const fs::path& to) {
    errno = 0;
    return std::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : errnoCode();
}

void flushFolder(const fs::path& folder) {
    const OpenFolder descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (descriptor.get() >= 0) {
        ::fsync(descriptor.get());
    }
}

bool sameFile(const fs::path& first, const fs::path& second) {
    std::error_code code;
    return fs::equivalent(first, second, code);
}

std::error_code removeFolderOnly(const fs::path& path) {
    errno = 0;
    return ::rmdir(path.c_str()) == 0 ? std::error_code() : errnoCode();
}

} // namespace core
