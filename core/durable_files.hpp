#pragma once

#include "core/files.hpp"
#include "core/platform_files.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <system_error>

// Every file the editor writes goes through here, so that a full or pulled-out card never holds
// half of one: the content reaches the device under a hidden name beside its path, its size there
// is checked, it takes the path in one rename, and the folder is flushed. A failed write, an
// exception included, leaves the old file and nothing this process made, but for a failed flush
// of the folder: the new file then stands under its name, and the error says that the card may
// not have kept it there. Nothing another process made is ever touched.
namespace core {

// Nothing when the operation succeeded, else the system's message and the path concerned.
using FileResult = std::optional<FileError>;

// Takes a file's content piece by piece.
class ContentSink {
public:
    // False when the bytes could not all be written: the writer stops, and the write fails.
    virtual bool write(std::span<const std::uint8_t> bytes) = 0;

protected:
    ~ContentSink() = default;
};

// Hands the whole content to the sink; false when a write failed. An exception leaves the
// same as a failure.
using ContentWriter = std::function<bool(ContentSink& sink)>;

// The platform calls that a step can fail in, taken as an argument where a test must make a
// step fail on cue.
using RenameCall = std::function<std::error_code(const std::filesystem::path& from,
                                                 const std::filesystem::path& to)>;
using RemoveCall = std::function<std::error_code(const std::filesystem::path& path)>;

// The folder that holds path, whose listing a change of its name must reach: "." for a bare name.
std::filesystem::path folderOf(const std::filesystem::path& path);

// Removes a file or an empty folder; nothing there is no error.
std::error_code removeEntry(const std::filesystem::path& path);

// A new file, never in the place of anything at path: "File exists" when the name is taken.
// An empty file is created in place: nothing of it can be half-written.
FileResult writeNewFile(std::string_view path, std::span<const std::uint8_t> bytes);

// New content for the file at path (or a new file), which keeps the old one's permission bits.
// On any failure the old file stays whole. A folder at path is refused. `rename` puts the
// complete hidden file in path's place.
FileResult replaceFile(std::string_view path, const ContentWriter& write,
                       const RenameCall& rename = renameReplacing);
FileResult replaceFile(std::string_view path, std::span<const std::uint8_t> bytes);

// What becomes of an entry already at the destination of a copy: replaced, or kept, in which
// case the copy fails with "File exists".
enum class ExistingEntry { Replace, Keep };

// The file's bytes and permission bits at destination, its size checked on the device.
// Permission bits that the destination cannot keep (FAT, exFAT) are no error.
FileResult copyFile(std::string_view file, std::string_view destination,
                    ExistingEntry existing = ExistingEntry::Replace);

// A move to another file system: a copy as copyFile makes it, never in the place of anything, and
// only once it stands complete under its name, the folder flushed, is the source removed, and its
// folder flushed in turn. When the copy's folder cannot be flushed, or the source cannot be
// removed, the copy goes again, so that the card holds the file once; a copy that cannot be
// removed either is named in the error. When the source's folder cannot be flushed, the error
// says so: the file may come back beside its copy, both whole.
FileResult moveFileByCopy(std::string_view file, std::string_view destination,
                          const RemoveCall& remove = removeEntry);

} // namespace core
