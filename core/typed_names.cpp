/*
 * Turns typed text into the name an entry will get. nameToUse checks the text first and only then
 * completes it with an extension, so the check sees exactly what was typed. acceptName calls it
 * and turns a refusal into a popup and an empty result.
 */
#include "core/typed_names.hpp"

#include "core/files.hpp"
#include "core/paths.hpp"

#include <utility>

namespace core {
namespace {

bool isPlainName(std::string_view name) {
    // The explicit length 3 keeps the null byte in the set; a view made from the literal alone
    // would end before it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

} // namespace

std::variant<std::string, NameRefusal> nameToUse(std::string_view typed, NameFor use,
                                                 std::string_view old_name) {
    if ((use == NameFor::SysexDump && typed.empty()) || !isPlainName(typed)) {
        return NameRefusal{"Not a valid name: " + std::string(typed)};
    }
    std::string name(typed);
    switch (use) {
    case NameFor::Folder:
        break;
    case NameFor::CommandFile:
        if (extensionOf(name) != COMMAND_EXTENSION) {
            name += COMMAND_EXTENSION;
        }
        break;
    case NameFor::RenamedFile:
        // Typing "b" for old name "a.syx" takes over that extension, while "b.txt" stays as typed.
        if (extensionOf(name).empty()) {
            name += extensionOf(old_name);
        }
        break;
    case NameFor::SysexDump:
        if (!isSysexDumpName(name)) {
            name += SYSEX_DUMP_EXTENSION;
        }
        break;
    }
    return name;
}

std::optional<std::string> acceptName(Popups& popups, std::string_view typed, NameFor use,
                                      std::string_view old_name) {
    auto name = nameToUse(typed, use, old_name);
    if (const auto* refusal = std::get_if<NameRefusal>(&name)) {
        popups.message(refusal->text);
        return std::nullopt;
    }
    return std::get<std::string>(std::move(name));
}

} // namespace core
