// Any command index, texts and channel: a row comes back only with every field in range and
// matching the inputs, and otherwise the inline range error, exactly.
#include "rows/row_editor.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "compose_row_fuzz: %s\n", what);
        std::abort();
    }
}

// An independent reading of a typed value: blanks, an optional sign, decimal digits, 0..127.
std::optional<int> typedValue(std::string_view text) {
    // Only spaces and tabs count as blanks here; a line break stays in the text and fails the
    // digit test below.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    bool negative = false;
    // Takes one sign at most: in "+-5" the minus is left over and is refused as a non-digit.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // Reached by an empty text, blanks only, or a sign with nothing after it.
    if (text.empty()) {
        return std::nullopt;
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
        if (value > 127) {
            // Also keeps the int from overflowing, as the next step reaches 10009 at most before
            // it is set back. For "1280", 128 becomes 1000, then 10000 becomes 1000 again.
            value = 1000; // stays out of range however many digits follow
        }
    }
    // "-0" passes as 0, while "-5" is refused although its digits are in range.
    if (value > 127 || (negative && value != 0)) {
        return std::nullopt;
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    rows::EditorInputs inputs;
    // These ranges reach just past both ends of the valid ones, 0 to 6 for the command and 1 to 16
    // for the channel, so that many runs get beyond the first refusal.
    inputs.command_index = provider.ConsumeIntegralInRange(-2, 9);
    inputs.channel = provider.ConsumeIntegralInRange(-1, 18);
    // The other runs take any int at all, which tries extreme values on the index and channel
    // checks.
    if (provider.ConsumeBool()) {
        inputs.command_index = provider.ConsumeIntegral<int>();
        inputs.channel = provider.ConsumeIntegral<int>();
    }
    inputs.data1_text = provider.ConsumeRandomLengthString(40);
    inputs.data2_text = provider.ConsumeRemainingBytesAsString();

    const auto result = rows::composeRow(inputs);
    const bool known_command = inputs.command_index >= 0 && inputs.command_index < 7;
    const bool known_channel = inputs.channel >= 1 && inputs.channel <= 16;
    if (!known_command || !known_channel) {
        check(std::holds_alternative<std::string>(result),
              "a row for an unknown command or channel");
        check(std::get<std::string>(result) == rows::RANGE_ERROR, "wrong error text");
        return 0;
    }
    // Asked only once the index is known to be 0 to 6.
    const int cmd = rows::commandValueOf(inputs.command_index);
    // A text the command does not use counts as 0 whatever it holds, so "abc" there must not cause
    // a refusal. Channel pressure ignores the first text, program change the second.
    const auto first =
        cmd == midi::CHANNEL_PRESSURE ? std::optional(0) : typedValue(inputs.data1_text);
    const auto second =
        cmd == midi::PROGRAM_CHANGE ? std::optional(0) : typedValue(inputs.data2_text);
    if (!first || !second) {
        check(std::holds_alternative<std::string>(result), "a row for a value out of range");
        check(std::get<std::string>(result) == rows::RANGE_ERROR, "wrong error text");
        return 0;
    }
    check(std::holds_alternative<midi::CommandRow>(result), "no row for values in range");
    const auto& row = std::get<midi::CommandRow>(result);
    check(row.cmd == cmd, "wrong command value");
    // Inputs count channels from 1 and rows from 0: channel 16 is stored as 15.
    check(row.channel == inputs.channel - 1, "wrong channel");
    check(row.data1 <= 127 && row.data2 <= 127, "data value out of range");
    if (cmd == midi::CHANNEL_PRESSURE) {
        // Pressure is typed in the second field but is the message's only data byte, so it has to
        // move to data1.
        check(row.data1 == *second && row.data2 == 0, "pressure not in the first data byte");
    } else if (cmd == midi::PROGRAM_CHANGE) {
        check(row.data1 == *first && row.data2 == 0, "program change carries a second value");
    } else {
        check(row.data1 == *first && row.data2 == *second,
              "data values differ from the typed ones");
    }
    return 0;
}
