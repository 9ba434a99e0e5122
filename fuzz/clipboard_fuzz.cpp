// Any bytes, read as this program's own clipboard form and as text from another program: the
// own form takes only what it writes itself, and rows read from either form go through both
// forms and come back as they were.
#include "midi/clipboard.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <variant>

namespace {

// Aborts rather than returning, since the fuzzer records an input as failing when the process
// dies; unlike assert, this also works with NDEBUG defined.
void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "clipboard_fuzz: %s\n", what);
        std::abort();
    }
}

void checkRows(const midi::RowList& rows) {
    for (const auto& row : rows) {
        if (const auto* command = std::get_if<midi::CommandRow>(&row)) {
            // Leaves just the seven values 128, 144 and so on up to 224. A status byte with its
            // channel still in it, such as 0x93 (147), fails the remainder test.
            check(command->cmd >= 128 && command->cmd <= 224 && command->cmd % 16 == 0,
                  "command value out of range");
            check(command->data1 <= 127 && command->data2 <= 127, "data value out of range");
            check(command->channel <= 15, "channel out of range");
        }
    }
    const auto own = midi::readClipboardRows(midi::clipboardRows(rows));
    check(own.has_value() && *own == rows, "the own form did not give the rows back");
    const auto text = midi::readClipboardText(midi::clipboardText(rows));
    const auto* from_text = std::get_if<midi::RowList>(&text);
    check(from_text != nullptr && *from_text == rows, "the text form did not give the rows back");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span bytes(data, size);
    if (const auto rows = midi::readClipboardRows(bytes)) {
        // Comparing with the input itself means that each row list has one accepted spelling:
        // leftover bytes or a second way to write the same rows would show up here.
        check(midi::clipboardRows(*rows) == std::vector(bytes.begin(), bytes.end()),
              "the own form took bytes it does not write");
        checkRows(*rows);
    }
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = midi::readClipboardText(text);
    if (const auto* rows = std::get_if<midi::RowList>(&read)) {
        checkRows(*rows);
    } else {
        const auto& line = std::get<midi::UnreadableLine>(read);
        // One more than the line breaks, because the reader also counts what follows the last one:
        // "90\n" has two lines, the second empty.
        const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
        check(line.number >= 1 && line.number <= lines, "the refused line is not in the text");
        // Lines of blanks only are skipped by the reader, so a refused line still holds something
        // after trimming.
        check(!line.text.empty(), "an empty line was refused");
    }
    return 0;
}
