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

// Windows' errors that have a name in the generic category, so that "File exists" and
// "Permission denied" read and compare as on the other systems. A file another program holds
// open (a sharing or lock violation) has no such name: Windows' own words say what it is.
struct NamedError {
    DWORD error;
    std::errc name;
};
constexpr NamedError NAMED_ERRORS[] = {
    {ERROR_FILE_NOT_FOUND, std::errc::no_such_file_or_directory},
    {ERROR_PATH_NOT_FOUND, std::errc::no_such_file_or_directory},
    {ERROR_INVALID_DRIVE, std::errc::no_such_file_or_directory},
    {ERROR_ALREADY_EXISTS, std::errc::file_exists},
    {ERROR_FILE_EXISTS, std::errc::file_exists},
    {ERROR_ACCESS_DENIED, std::errc::permission_denied},
    {ERROR_NOT_SAME_DEVICE, std::errc::cross_device_link},
    {ERROR_DIR_NOT_EMPTY, std::errc::directory_not_empty},
    {ERROR_DIRECTORY, std::errc::not_a_directory},
    {ERROR_DISK_FULL, std::errc::no_space_on_device},
    {ERROR_HANDLE_DISK_FULL, std::errc::no_space_on_device},
    {ERROR_WRITE_PROTECT, std::errc::read_only_file_system},
    {ERROR_FILENAME_EXCED_RANGE, std::errc::filename_too_long},
    {ERROR_NOT_READY, std::errc::no_such_device},
    {ERROR_DEVICE_REMOVED, std::errc::no_such_device},
    {ERROR_DEV_NOT_EXIST, std::errc::no_such_device},
};

// The system's error in the generic category where it has a name there; else Windows' own.
std::error_code errorFromWindows(DWORD error) {
    for (const NamedError& named : NAMED_ERRORS) {
        if (named.error == error) {
            return std::make_error_code(named.name);
        }
    }
    return std::error_code(static_cast<int>(error), std::system_category());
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

std::error_code flushFolder(const fs::path&) {
    // A folder cannot be flushed without write access to it; the renames above wrote through.
    return {};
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

fs::path volumeRoot(const fs::path& path) {
    std::error_code code;
    const fs::path absolute = fs::absolute(path, code);
    // The volume's path is never longer than the path given, and MAX_PATH covers a drive's root.
    std::wstring root(absolute.native().size() + MAX_PATH, L'\0');
    if (code ||
        !::GetVolumePathNameW(absolute.c_str(), root.data(), static_cast<DWORD>(root.size()))) {
        return {};
    }
    root.resize(root.find(L'\0'));
    return fs::path(root);
}

std::error_code removeFolderOnly(const fs::path& path) {
    return ::RemoveDirectoryW(path.c_str()) ? std::error_code() : lastWindowsError();
}

} // namespace core
