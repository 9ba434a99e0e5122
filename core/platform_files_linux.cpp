/*
 * Flushes a descriptor with fsync and renames through renameat2, whose flag lets the kernel refuse
 * a taken name in the same step as the rename.
 */
#include "core/platform_files.hpp"
#include "core/platform_files_posix.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace core {
namespace fs = std::filesystem;

bool flushDescriptor(int descriptor) {
    return ::fsync(descriptor) == 0;
}

std::error_code renameWithoutReplacing(const fs::path& from, const fs::path& to) {
    errno = 0;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
        return {};
    }
    const int error = errno;
    // Older kernels and some file systems do not know the flag.
    if (error != EINVAL && error != ENOSYS) {
        // A taken name (EEXIST) or another volume (EXDEV) ends here, without a second try.
        return std::error_code(error, std::generic_category());
    }
    return renameAfterLooking(from, to);
}

} // namespace core
