#pragma once

#include "midi/files.hpp"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tree {

// Nothing when the operation succeeded, else the system's message and the path concerned.
using FileResult = std::optional<midi::FileError>;

// Writes the content into the open file; false when a write failed.
using ContentWriter = std::function<bool(std::FILE* file)>;

// Creates a file that must not exist yet, writes it, and makes its bytes reach the device: a
// card may be pulled out right after. The file is closed on every path, an exception from
// write included.
std::error_code writeNewFileDurably(const std::filesystem::path& path, const ContentWriter& write);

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

// A rename that never replaces an entry at the new path.
std::error_code renameWithoutReplacing(const std::filesystem::path& from,
                                       const std::filesystem::path& to);

// Removes a file or an empty folder; nothing there is no error.
std::error_code removeEntry(const std::filesystem::path& path);

// Makes a rename inside the folder durable; file systems that cannot do this are no error.
void flushFolder(const std::filesystem::path& folder);

// What stands at a path, as the tree sees it: a folder (a link to one included), or a file,
// which is any other entry, a link that leads nowhere included.
bool isFolder(const std::string& path);
bool isFile(const std::string& path);

// A file of bytes, or a link to one: not a folder, a device, a pipe or a socket.
bool isRegularFile(const std::string& path);

// Whether anything at all occupies the name, a link that leads nowhere included.
bool nameTaken(const std::string& path);

// Whether both paths lead to the very same file or folder, whatever their texts.
bool sameEntry(const std::string& first, const std::string& second);

// Whether the folder's listing holds an entry of exactly this name, letter case included.
bool folderListsExactName(const std::string& folder, std::string_view name);

// One level; the parent must exist.
FileResult makeFolder(const std::string& path);

// A new empty file; fails rather than open anything that already stands there.
FileResult createEmptyFile(const std::string& path);

// Renames a file or folder; never replaces an entry at the new path.
FileResult renameEntry(const std::string& from, const std::string& to);

// For a change of letter case only, where both names lead to the same entry: goes through a
// free temporary name beside it, and puts the old name back when the second step fails. When
// that fails too, the error says where the entry was left.
FileResult renameThroughTemporary(const std::string& from, const std::string& to,
                                  const RenameCall& rename = renameWithoutReplacing);

// Moves a file to a new path, never replacing anything there: a rename on one file system,
// otherwise moveFileByCopy.
FileResult moveFileTo(const std::string& file, const std::string& destination);

// Copies the bytes and permission bits, checks the copy's size, then removes the source. On
// any failure the source stays and no copy is left behind; a copy that cannot be removed
// again is named in the error.
FileResult moveFileByCopy(const std::string& file, const std::string& destination,
                          const RemoveCall& remove = removeEntry);

// Copies the bytes and permission bits, replacing a file at the destination only once the copy
// is complete, or never. Permission bits that the destination cannot keep are no error.
FileResult copyFileTo(const std::string& file, const std::string& destination,
                      ExistingEntry existing = ExistingEntry::Replace);

FileResult removeFile(const std::string& path);

// Removes a folder only when it is empty, and never a link in place of a folder.
FileResult removeEmptyFolder(const std::string& path);

} // namespace tree
