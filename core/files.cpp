/*
 * Converts path texts to file-system paths and back, makes and recognises hidden temporary names,
 * and reads whole files into memory. Failures come back as values, a FileError or a bare error
 * code, so a caller has to look at which alternative it got. A read goes from the kind of file
 * through its size to its bytes, and parseMidiFile hands those bytes to the parser. The hidden
 * names are built and recognised from one prefix and one table, so a change to either reaches both
 * sides.
 */
#include "core/files.hpp"

#include "core/paths.hpp"
#include "midi/reader.hpp"

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>

namespace core {

FileError fileError(std::string_view path, std::error_code code) {
    return FileError{std::string(path), code.message(), {}};
}

FileError undoFailed(FileError error, std::string_view undo, std::error_code code) {
    error.rollback = std::string(undo) + ": " + code.message();
    return error;
}

std::filesystem::path pathFromText(std::string_view text) {
#ifdef _WIN32
    // char8_t makes the path constructor read the bytes as UTF-8; plain char would be taken in the
    // system's narrow encoding.
    return std::filesystem::path(
        std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
#else
    return std::filesystem::path(std::string(text));
#endif
}

std::string textFromPath(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string text = path.u8string();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
#else
    return path.native();
#endif
}

bool isSysexDumpName(std::string_view path) {
    const std::string_view extension = extensionOf(baseName(path));
    return equalIgnoringAsciiCase(extension, SYSEX_DUMP_EXTENSION);
}

bool nameTaken(std::string_view path) {
    std::error_code code;
    // symlink_status looks at the link itself, where status would follow it and report a dangling
    // one as missing. The error code is not examined: a status that cannot be had makes exists()
    // false.
    return !path.empty() &&
           std::filesystem::exists(std::filesystem::symlink_status(pathFromText(path), code));
}

namespace {

constexpr std::string_view TEMPORARY_PREFIX = ".sorvane-";

// Indexed by TemporaryUse.
constexpr std::string_view TEMPORARY_USES[] = {"saving", "writing",  "copying",
                                               "moving", "renaming", "backup"};

} // namespace

std::filesystem::path hiddenNameBeside(const std::filesystem::path& target, TemporaryUse use,
                                       int attempt) {
    std::string name(TEMPORARY_PREFIX);
    // The table needs one word for each enumerator, in the enum's order; a use without one would
    // index past its end. For target a/b.srq, Copying and attempt 2 the result is
    // a/.sorvane-copying-2.
    name += TEMPORARY_USES[static_cast<std::size_t>(use)];
    name += '-';
    name += std::to_string(attempt);
    return target.parent_path() / std::filesystem::path(name);
}

std::variant<std::filesystem::path, std::error_code>
claimHiddenName(const std::filesystem::path& target, TemporaryUse use,
                const std::function<NameClaim(const std::filesystem::path& name)>& try_claim) {
    constexpr int MAX_ATTEMPTS = 1000;
    std::error_code code;
    for (int attempt = 0; attempt < MAX_ATTEMPTS; ++attempt) {
        std::filesystem::path name = hiddenNameBeside(target, use, attempt);
        const NameClaim claim = try_claim(name);
        if (!claim.taken) {
            // Only a taken name leads to the next attempt; any other error would end the loop
            // here.
            if (claim.code) {
                return claim.code;
            }
            return name;
        }
        code = claim.code;
    }
    return code ? code : std::make_error_code(std::errc::file_exists);
}

bool isHiddenTemporaryName(std::string_view name) {
    if (!name.starts_with(TEMPORARY_PREFIX)) {
        return false;
    }
    name.remove_prefix(TEMPORARY_PREFIX.size());
    const auto dash = name.find('-');
    if (dash == std::string_view::npos ||
        std::find(std::begin(TEMPORARY_USES), std::end(TEMPORARY_USES), name.substr(0, dash)) ==
            std::end(TEMPORARY_USES)) {
        return false;
    }
    // The attempt as std::to_string writes it: digits, no leading zero.
    const std::string_view attempt = name.substr(dash + 1);
    // ".sorvane-moving-12" leaves "12" here and passes, as does "0"; "007" and an empty attempt do
    // not. No upper limit is checked, so 1000 passes although claimHiddenName stops at 999.
    return !attempt.empty() && (attempt == "0" || attempt.front() != '0') &&
           attempt.find_first_not_of("0123456789") == std::string_view::npos;
}

namespace {

std::error_code lastErrorOr(std::errc fallback) {
    // errno is read first, before another call can change it. It says something about the stream
    // only because readWholeFile sets it to 0 before opening.
    const int error = errno;
    return error != 0 ? std::error_code(error, std::generic_category())
                      : std::make_error_code(fallback);
}

} // namespace

std::variant<FileBytes, FileError> readWholeFile(std::string_view path) {
    const std::filesystem::path file = pathFromText(path);
    std::error_code code;
    const auto status = std::filesystem::status(file, code);
    if (code) {
        return fileError(path, code);
    }
    // An ifstream opens a directory on POSIX and only fails on the read; say what it is.
    if (std::filesystem::is_directory(status)) {
        return fileError(path, std::make_error_code(std::errc::is_a_directory));
    }
    if (!std::filesystem::is_regular_file(status)) {
        return FileError{std::string(path), "Not a regular file", {}};
    }
    const auto size = std::filesystem::file_size(file, code);
    if (code) {
        return fileError(path, code);
    }
    const auto too_large = [&path] {
        return FileError{
            std::string(path), "Larger than " + std::to_string(MAX_FILE_BYTES >> 20) + " MiB", {}};
    };
    if (size > MAX_FILE_BYTES) {
        return too_large();
    }
    errno = 0;
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return fileError(path, lastErrorOr(std::errc::io_error));
    }
    FileBytes bytes;
    // The size has passed the limit by now, so the reservation is at most 256 MiB.
    bytes.reserve(static_cast<std::size_t>(size));
    char buffer[64 * 1024];
    // The last, short read fails but still delivers bytes, hence the gcount test. A file of 100000
    // bytes comes as 65536, then 34464, then 0, which ends the loop.
    while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
        bytes.insert(bytes.end(), buffer, buffer + stream.gcount());
        if (bytes.size() > MAX_FILE_BYTES) { // it grew while it was read
            return too_large();
        }
    }
    // Reaching the end sets eof along with the failure, so only a bad stream or a stop short of
    // the end is an error.
    if (stream.bad() || !stream.eof()) {
        return fileError(path, lastErrorOr(std::errc::io_error));
    }
    return bytes;
}

ReadResult parseMidiFile(std::string_view path) {
    auto content = readWholeFile(path);
    if (auto* error = std::get_if<FileError>(&content)) {
        return ReadResult{{}, std::move(*error)};
    }
    return ReadResult{midi::parseMidiData(std::get<FileBytes>(content)), std::nullopt};
}

} // namespace core
