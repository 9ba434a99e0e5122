#include "core/platform_files.hpp"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

namespace core {
namespace fs = std::filesystem;

namespace {

// The system's error in the generic category where it has a name there, so that "File exists"
// and "Permission denied" read and compare as on the other systems; else Windows' own.
std::error_code errorFromWindows(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        return std::make_error_code(std::errc::file_exists);
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return std::make_error_code(std::errc::permission_denied);
    case ERROR_NOT_SAME_DEVICE:
        return std::make_error_code(std::errc::cross_device_link);
    case ERROR_DIR_NOT_EMPTY:
        return std::make_error_code(std::errc::directory_not_empty);
    case ERROR_DIRECTORY:
        return std::make_error_code(std::errc::not_a_directory);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_WRITE_PROTECT:
        return std::make_error_code(std::errc::read_only_file_system);
    case ERROR_FILENAME_EXCED_RANGE:
        return std::make_error_code(std::errc::filename_too_long);
    case ERROR_NOT_READY:
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEV_NOT_EXIST:
        return std::make_error_code(std::errc::no_such_device);
    default:
        return std::error_code(static_cast<int>(error), std::system_category());
    }
}

std::error_code lastWindowsError() {
    return errorFromWindows(::GetLastError());
}

std::error_code moveFile(const fs::path& from, const fs::path& to, DWORD flags) {
    return ::MoveFileExW(from.c_str(), to.c_str(), flags) ? std::error_code() : lastWindowsError();
}

// A handle that reads nothing, enough to ask which file it is; folders included.
class Handle {
public:
    explicit Handle(const fs::path& path)
        : handle_(::CreateFileW(path.c_str(), 0,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
    ~Handle() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            ::CloseHandle(handle_);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool identify(BY_HANDLE_FILE_INFORMATION& information) const {
        return handle_ != INVALID_HANDLE_VALUE &&
               ::GetFileInformationByHandle(handle_, &information);
    }

private:
    HANDLE handle_;
};

} // namespace

OpenFile openNewFile(const fs::path& path) {
    // _O_EXCL: fails rather than open someone else's file (the C runtime Debian's MinGW links
    // does not know fopen's "x").
    const int descriptor =
        ::_wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
        return nullptr;
    }
    std::FILE* file = ::_fdopen(descriptor, "wb");
    if (file == nullptr) {
        ::_close(descriptor);
    }
    return OpenFile(file);
}

std::error_code flushToDevice(std::FILE* file) {
    const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(file)));
    return ::FlushFileBuffers(handle) ? std::error_code() : lastWindowsError();
}

// Without MOVEFILE_REPLACE_EXISTING the move refuses an existing name, and without
// MOVEFILE_COPY_ALLOWED it refuses another volume instead of copying behind our back.
std::error_code renameWithoutReplacing(const fs::path& from, const fs::path& to) {
    return moveFile(from, to, MOVEFILE_WRITE_THROUGH);
}

// WRITE_THROUGH: returns only once the rename is on the device, which also stands in for
// flushing the folder.
std::error_code renameReplacing(const fs::path& from, const fs::path& to) {
    const auto code = moveFile(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    // A folder in the way is "access denied" to Windows; say what is in the way, as POSIX does.
    const DWORD attributes = ::GetFileAttributesW(to.c_str());
    if (code == std::errc::permission_denied && attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return std::make_error_code(std::errc::is_a_directory);
    }
    return code;
}

void flushFolder(const fs::path&) {
    // A folder cannot be flushed without write access to it; the renames above wrote through.
}

// std::filesystem::equivalent compares stat()'s inode numbers, which are always 0 on Windows:
// every two files of a drive would be the same. The volume and the file index tell them apart.
bool sameFile(const fs::path& first, const fs::path& second) {
    BY_HANDLE_FILE_INFORMATION one{};
    BY_HANDLE_FILE_INFORMATION other{};
    return Handle(first).identify(one) && Handle(second).identify(other) &&
           one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

std::error_code removeFolderOnly(const fs::path& path) {
    return ::RemoveDirectoryW(path.c_str()) ? std::error_code() : lastWindowsError();
}

} // namespace core
