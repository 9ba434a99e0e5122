#pragma once

#include "core/durable_files.hpp"
#include "midi/files.hpp"

#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace tree {

// The durable writes are core's; the file commands name them as their own.
using core::ContentWriter;
using core::ExistingEntry;
using core::FileResult;
using core::flushFolder;
using core::nameTaken;
using core::RemoveCall;
using core::removeEntry;
using core::RenameCall;
using core::renameWithoutReplacing;
using core::replaceFile;
using core::TemporaryWriter;
using core::writeNewFileDurably;

// What stands at a path, as the tree sees it: a folder (a link to one included), or a file,
// which is any other entry, a link that leads nowhere included.
bool isFolder(const std::string& path);
bool isFile(const std::string& path);

// A file of bytes, or a link to one: not a folder, a device, a pipe or a socket.
bool isRegularFile(const std::string& path);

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
