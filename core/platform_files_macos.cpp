#include "core/platform_files.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace core {
namespace fs = std::filesystem;

namespace {

std::error_code errnoCode() {
    return std::error_code(errno != 0 ? errno : EIO, std::generic_category());
}

// fsync leaves the bytes in the drive's own cache on macOS; F_FULLFSYNC asks the drive to write
// them out. File systems that refuse it (some FAT and network volumes) get fsync instead.
bool flushDescriptor(int descriptor) {
    return ::fcntl(descriptor, F_FULLFSYNC) == 0 || ::fsync(descriptor) == 0;
}

} // namespace

OpenFile openNewFile(const fs::path& path) {
    // "x": fails rather than open someone else's file.
    return OpenFile(std::fopen(path.c_str(), "wbx"));
}

std::error_code flushToDevice(std::FILE* file) {
    errno = 0;
    return flushDescriptor(::fileno(file)) ? std::error_code() : errnoCode();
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

std::error_code renameReplacing(const fs::path& from, const fs::path& to) {
    errno = 0;
    return std::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : errnoCode();
}

void flushFolder(const fs::path& folder) {
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (descriptor >= 0) {
        flushDescriptor(descriptor);
        ::close(descriptor);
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
