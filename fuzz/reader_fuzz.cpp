// Any bytes: the reader accepts them, every row it makes is in range, and the rows survive a
// round trip through the encoder unchanged.
#include "midi/reader.hpp"
#include "midi/writer.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <variant>

namespace {

// The abort is what makes the fuzzer keep the input as a failure; the message on stderr tells
// which rule broke.
void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "reader_fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto rows = midi::parseMidiData(std::span(data, size));
    for (const auto& row : rows) {
        if (const auto* command = std::get_if<midi::CommandRow>(&row)) {
            check(command->cmd >= 128 && command->cmd <= 224 && command->cmd % 16 == 0,
                  "command value out of range");
            check(command->data1 <= 127 && command->data2 <= 127, "data value out of range");
            check(command->channel <= 15, "channel out of range");
            // These two messages carry one data byte, so data2 must stay 0; another value would be
            // lost in encoding and break the round trip below.
            if (command->cmd == midi::PROGRAM_CHANGE || command->cmd == midi::CHANNEL_PRESSURE) {
                check(command->data2 == 0, "second data value on a one-byte message");
            }
        }
    }
    const auto bytes = midi::encodeRows(rows);
    const auto again = midi::parseMidiData(bytes);
    // Rows are compared, not the encoded bytes with the input: the input may use running status or
    // hold bytes that make no row, so its bytes can rightly differ.
    check(again == rows, "parse, encode, parse changed the rows");
    check(midi::encodeRows(again) == bytes, "encoding is not stable");
    return 0;
}
