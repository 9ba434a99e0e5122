#include "core/platform_files.hpp"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

// What every POSIX system does alike; platform_files_linux.cpp and platform_files_macos.cpp hold
// the calls where they differ.
namespace core {
namespace fs = std::filesystem;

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

std::error_code removeFolderOnly(const fs::path& path) {
    errno = 0;
    return ::rmdir(path.c_str()) == 0 ? std::error_code() : lastError();
}

} // namespace core
