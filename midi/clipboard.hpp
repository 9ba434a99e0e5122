#pragma once

#include "midi/rows.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// Rows on a clipboard, in the two forms Copy Rows puts there: this program's own, which another
// of its windows pastes exactly, and text that any program shows and that a person can type.
// What comes back from a clipboard comes from outside: the readers take any bytes.
namespace midi {

// This program's own form of the rows, version 1:
//   the 8 bytes "srq rows", then the version byte 1,
//   then for each row, in order, the count of its bytes (1, 2 or 3) and those bytes as the
//   writer writes the row: a channel message complete with its status byte, a marker as its one
//   byte. Nothing follows the last row; no rows is the 9 bytes of the head alone.
// Where each row ends is written, so that a later version can keep rows that are not one
// message each; a reader of this version refuses them.
std::vector<std::uint8_t> clipboardRows(std::span<const Row> rows);

// The rows of bytes in the own form, titled as the reader titles them; nothing when the bytes
// are not exactly that form (another head or version, a count other than the row's, a byte out
// of place, bytes cut off or left over).
std::optional<RowList> readClipboardRows(std::span<const std::uint8_t> bytes);

// The text form: one line per row, each ending in "\n": the row's text as the list shows it, a
// tab, and the row's bytes as the writer writes them in upper-case hex separated by blanks:
// "NoteOn:60 C3 100 CH:0\t90 3C 64".
std::string clipboardText(std::span<const Row> rows);

// A line of text that holds no bytes to read: its number, counted from 1 (empty lines count),
// and what it holds, without the blanks around it.
struct UnreadableLine {
    std::size_t number = 0;
    std::string text;
    friend bool operator==(const UnreadableLine&, const UnreadableLine&) = default;
};

// The rows of text from this program or another one. Each line holds bytes in hex (one or two
// digits each, either letter case, separated by blanks or tabs), or ends in them after a tab
// with anything before it (a row's text, a label); a line of blanks only is skipped, and "\r\n"
// ends a line as "\n" does. The bytes of every line, in order, are then read as the reader reads
// a command file: running status and system bytes hold across lines. The first line that holds
// no such bytes is given instead, and no rows.
std::variant<RowList, UnreadableLine> readClipboardText(std::string_view text);

} // namespace midi
