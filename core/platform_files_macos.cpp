#include "core/platform_files.hpp"
#include "core/platform_files_posix.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace core {
namespace fs = std::filesystem;

// fsync leaves the bytes in the drive's own cache on macOS; F_FULLFSYNC asks the drive to write
// them out. File systems that refuse it (some FAT and network volumes) get fsync instead.
bool flushDescriptor(int descriptor) {
    return ::fcntl(descriptor, F_FULLFSYNC) == 0 || ::fsync(descriptor) == 0;
}

std::error_code renameWithoutReplacing(const fs::path& from, const fs::path& to) {
    errno = 0;
    if (::renamex_np(from.c_str(), to.c_str(), RENAME_EXCL) == 0) {
        return {};
    }
    const int error = errno;
    // FAT and exFAT volumes, among others, do not support the flag.
    if (error != ENOTSUP && error != EINVAL) {
        return std::error_code(error, std::generic_category());
    }
    return renameAfterLooking(from, to);
}

} // namespace core
