#include "core/platform_files.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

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
    return ::fsync(::fileno(file)) == 0 ? std::error_code() : lastError();
}

std::error_code renameWithoutReplacing(const fs::path& from, const fs::path& to) {
    errno = 0;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    const int error = errno;
    // Older kernels and some file systems do not know the flag.
    if (error != EINVAL && error != ENOSYS) {
        return std::error_code(error, std::generic_category());
    }
    return renameAfterLooking(from, to);
}

void flushFolder(const fs::path& folder) {
    const OpenFolder descriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY));
    if (descriptor.get() >= 0) {
        ::fsync(descriptor.get());
    }
}

} // namespace core
