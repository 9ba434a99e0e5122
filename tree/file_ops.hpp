#pragma once

#include "core/durable_files.hpp"
#include "core/platform_files.hpp"

#include <string>
#include <string_view>

// The tree's own file and folder operations. Whatever writes a file's bytes is core's
// (core/durable_files.hpp).
namespace tree {

// What stands at a path, as the tree sees it: a folder (a link to one included), or a file,
// which is any other entry, a link that leads nowhere included.
bool isFolder(std::string_view path);
bool isFile(std::string_view path);

// A file of bytes, or a link to one: not a folder, a device, a pipe or a socket.
bool isRegularFile(std::string_view path);

// Whether both paths lead to the very same file or folder, whatever their texts.
bool sameEntry(std::string_view first, std::string_view second);

// Whether the folder's listing holds an entry of exactly this name, letter case included.
bool folderListsExactName(std::string_view folder, std::string_view name);

// One level; the parent must exist. Like every change of names here, flushed to the card: a folder
// that could not be flushed is an error, the change made.
core::FileResult makeFolder(std::string_view path);

// Renames a file or folder; never replaces an entry at the new path. The folders are flushed: a
// rename the card may not have kept is an error, the entry left under its new name.
core::FileResult renameEntry(std::string_view from, std::string_view to);

// For a change of letter case only, where both names lead to the same entry: goes through a
// free temporary name beside it, and puts the old name back when the second step fails. When
// that fails too, the error says where the entry was left. The folder is flushed once. A card
// whose power goes between the two steps holds the entry under the temporary name only.
core::FileResult
renameThroughTemporary(std::string_view from, std::string_view to,
                       const core::RenameCall& rename = core::renameWithoutReplacing);

// A change of letter case only. Where the new spelling names nothing, one rename. Where it leads
// to the entry itself (FAT, exFAT, Windows), a file is copied whole beside it, and the copy takes
// the new spelling in the entry's place in one rename, so that the card holds the file under one
// spelling or the other, whole, whenever its power goes. A folder, a file no copy of which can be
// made (a full card), or a file system that keeps the old spelling for the replaced entry, goes
// through renameThroughTemporary. Another entry under the new spelling is refused with "File
// exists".
core::FileResult changeLetterCase(std::string_view from, std::string_view to);

// Moves a file to a new path, never replacing anything there: a rename on one file system,
// otherwise core::moveFileByCopy.
core::FileResult moveFileTo(std::string_view file, std::string_view destination);

core::FileResult removeFile(std::string_view path);

// Removes a folder only when it is empty, and never a link in place of a folder.
core::FileResult removeEmptyFolder(std::string_view path);

} // namespace tree
