#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

// The system calls that the durable file operations are made of, one small function each, one
// file per system chosen by the build: platform_files_linux.cpp, platform_files_macos.cpp and
// platform_files_windows.cpp, the first two with what POSIX systems share in
// platform_files_posix.cpp. Errors come back in the generic category wherever the system's error
// has a name there, so that callers compare them alike.
namespace core {

// The error of the C library call that just failed (errno).
std::error_code lastError();

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Closed however the scope is left, an exception included; a write closes it itself on the way
// out, to learn what the closing lost.
using OpenFile = std::unique_ptr<std::FILE, FileCloser>;

// Creates the file for writing, failing rather than open someone else's: nothing when it
// failed, with errno set.
OpenFile openNewFile(const std::filesystem::path& path);

// Makes the file's written bytes reach the device: a card may be pulled out right after.
std::error_code flushToDevice(std::FILE* file);

// A rename that never replaces an entry at the new path. Between two volumes it fails with
// std::errc::cross_device_link, so that a move can copy instead.
std::error_code renameWithoutReplacing(const std::filesystem::path& from,
                                       const std::filesystem::path& to);

// A rename that puts the file in the place of the one at the new path in one step.
std::error_code renameReplacing(const std::filesystem::path& from, const std::filesystem::path& to);

// Makes the changes of names inside the folder durable. A file system that flushes no folder, or
// a folder this process may not open, is no error; a device that fails the flush is: the card
// may not have kept what the folder shows.
std::error_code flushFolder(const std::filesystem::path& folder);

// Whether both paths lead to the same existing file or folder (two spellings of one name on a
// file system that ignores letter case, a link and its target).
bool sameFile(const std::filesystem::path& first, const std::filesystem::path& second);

// The folder at the top of the volume that holds path: its mount point, or its drive's root
// ("D:\\"). Empty when the path cannot be followed there.
std::filesystem::path volumeRoot(const std::filesystem::path& path);

// Removes an empty folder, and never a file or a link in its place.
std::error_code removeFolderOnly(const std::filesystem::path& path);

// For systems or file systems without a rename that refuses to replace: looks, then renames.
// Something that appears at `to` in between is replaced.
std::error_code renameAfterLooking(const std::filesystem::path& from,
                                   const std::filesystem::path& to);

} // namespace core
