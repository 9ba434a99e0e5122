#pragma once

#include <gtest/gtest.h>

// Ends a test that needs what only POSIX systems have (fork, resource limits, named pipes,
// permission bits, names that are not UTF-8...), saying what Windows lacks; elsewhere it does
// nothing. The test stays listed on Windows, so every run shows the skip and its reason.
#ifdef _WIN32
#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << (reason)
#else
#define SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

// The reasons that several tests share.
inline constexpr const char* PERMISSION_BITS_ON_WINDOWS =
    "Windows keeps no permission bits, only a read-only flag";
inline constexpr const char* FOLDER_LINKS_ON_WINDOWS =
    "MinGW's std::filesystem makes no folder links on Windows, where they need extra rights";
inline constexpr const char* NAMES_NOT_UTF8_ON_WINDOWS =
    "Windows names are UTF-16: a name whose bytes are not UTF-8 cannot be made there";
inline constexpr const char* LETTER_CASE_ON_WINDOWS =
    "Windows folders ignore letter case: song.srq and Song.srq are the same name there";
inline constexpr const char* OPEN_FILE_LIMIT_ON_WINDOWS =
    "Windows has neither fork nor RLIMIT_NOFILE to keep the rebuild from opening a folder";
inline constexpr const char* NOT_REGULAR_FILES_ON_WINDOWS =
    "Windows folders hold no named pipes, sockets or devices, and no links to /dev";
