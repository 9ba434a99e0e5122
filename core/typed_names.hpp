#pragma once

#include "core/popups.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <variant>

// The rules of a name the user types for a new entry or a new name: one place for every
// command that asks for one.
namespace core {

// What a typed name is for; each use adds its own extension.
enum class NameFor {
    Folder,      // New Folder and Rename of a folder: as typed, the empty name included
    CommandFile, // New File: COMMAND_EXTENSION added unless the name ends in it exactly
    RenamedFile, // Rename of a file: the old name's extension added when the new one has none
    SysexDump,   // Receive SYX File: never empty; SYSEX_DUMP_EXTENSION added unless the name ends
                 // in it in any letter case
};

// A typed name refused: the popup's text.
struct NameRefusal {
    std::string text;
};

// The name to use for what the user typed, or why it is refused. Only one entry of one folder
// is taken: a name with a separator in it could reach out of the root folder, and the null byte
// would cut it short on its way to the system. old_name is the file's name before a rename.
std::variant<std::string, NameRefusal> nameToUse(std::string_view typed, NameFor use,
                                                 std::string_view old_name = {});

// The same for a command: the name to use, or nothing after a popup with the refusal.
std::optional<std::string> acceptName(Popups& popups, std::string_view typed, NameFor use,
                                      std::string_view old_name = {});

} // namespace core
