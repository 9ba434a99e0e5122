#pragma once

#include "core/platform_files.hpp"
#include "midi/files.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>

// Files written so that a full or pulled-out card never holds half of one: every writer of
// the editor's files goes through replaceFile.
namespace core {

// Nothing when the operation succeeded, else the system's message and the path concerned.
using FileResult = std::optional<midi::FileError>;

// Writes the content into the open file; false when a write failed.
using ContentWriter = std::function<bool(std::FILE* file)>;

// Creates a file that must not exist yet, writes it, and makes its bytes reach the device: a
// card may be pulled out right after. The file is closed on every path, an exception from
// write included.
std::error_code writeNewFileDurably(const std::filesystem::path& path, const ContentWriter& write);

// The same for bytes in memory.
std::error_code writeNewFileBytes(const std::filesystem::path& path,
                                  std::span<const std::uint8_t> bytes);

// What becomes of an entry already at the path a file is written to: replaced, or kept, in
// which case the write fails with "File exists".
enum class ExistingEntry { Replace, Keep };

// Puts new content at path in one step: write_temporary makes the content in a hidden file
// beside it, which then takes the path's place. On any failure, an exception from
// write_temporary included, the old file stays and no temporary is left. The error names path.
using TemporaryWriter = std::function<std::error_code(const std::filesystem::path& temporary)>;
FileResult replaceFile(const std::string& path, const std::string& tag,
                       const TemporaryWriter& write_temporary,
                       ExistingEntry existing = ExistingEntry::Replace);

// The platform calls that the steps below are made of, one function each. The operations that
// must undo a step take theirs as an argument, so that a test can make a step fail on cue.
using RenameCall = std::function<std::error_code(const std::filesystem::path& from,
                                                 const std::filesystem::path& to)>;
using RemoveCall = std::function<std::error_code(const std::filesystem::path& path)>;

// Removes a file or an empty folder; nothing there is no error.
std::error_code removeEntry(const std::filesystem::path& path);

// Whether anything at all occupies the name, a link that leads nowhere included.
bool nameTaken(const std::string& path);

// fclose writes out what is still buffered, so its failure is a failed write.
std::error_code closeFile(OpenFile file);

// A hidden name beside target that nothing occupies yet, so that a leftover is not shown.
std::filesystem::path freeNameBeside(const std::filesystem::path& target, const std::string& tag);

// A hidden file beside its target that goes again unless it took the target's place: after a
// failed step and after an exception alike.
class TemporaryFile {
public:
    TemporaryFile(const std::filesystem::path& target, const std::string& tag);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // The file now stands under the target's name: nothing is left to remove.
    void release() { path_.clear(); }

private:
    std::filesystem::path path_;
};

} // namespace core
