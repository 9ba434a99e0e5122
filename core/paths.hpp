#pragma once

#include <string>
#include <string_view>

namespace core {

// The last component of a path: the text after its last separator.
std::string_view baseName(std::string_view path);

// The path without its last separator and last component.
std::string_view containingFolder(std::string_view path);

// From the last "." to the end, the "." included; points at the very start of a name begin no
// extension, so ".srq" alone and "..srq" have none.
std::string_view extensionOf(std::string_view name);

// A new path as the commands form it: folder, "/", name, whatever the platform.
std::string joinPath(std::string_view folder, std::string_view name);

// The platform's own join, as the tree's keys are formed.
std::string platformJoin(std::string_view folder, std::string_view name);

} // namespace core
