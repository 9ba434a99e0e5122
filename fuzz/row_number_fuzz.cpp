// Any Move Row answer: a row number from 1 to n exactly when the answer is decimal digits
// naming one, and nothing otherwise.
#include "rows/row_commands.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>
#include <string>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "row_number_fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    // Half the runs keep the count at 50 or less, so that short answers land on both sides of it;
    // the others try any size, up to SIZE_MAX.
    const auto row_count = provider.ConsumeBool()
                               ? provider.ConsumeIntegral<std::size_t>()
                               : provider.ConsumeIntegralInRange<std::size_t>(0, 50);
    const std::string answer = provider.ConsumeRemainingBytesAsString();

    const auto number = rows::parseRowNumber(answer, row_count);

    bool digits_only = !answer.empty();
    std::size_t value = 0;
    bool too_big = false;
    for (const char c : answer) {
        if (c < '0' || c > '9') {
            digits_only = false;
            break;
        }
        const auto digit = static_cast<std::size_t>(c - '0');
        // The value is frozen once it is too big; the loop goes on only to look for non-digits.
        if (too_big) {
            continue;
        }
        // Tests before multiplying, since value * 10 + digit could wrap round to a small number
        // that looks valid. With a two-digit maximum of 99, value 9 and digit 9 would just fit.
        if (value > (SIZE_MAX - digit) / 10) {
            too_big = true;
        } else {
            value = value * 10 + digit;
            too_big = value > row_count;
        }
    }
    // With a count of 0 nothing is valid: "0" fails the lower bound and "1" is too big. Leading
    // zeros are allowed, so "007" names row 7.
    const bool valid = digits_only && !too_big && value >= 1;
    check(number.has_value() == valid, "accepted or refused the wrong answer");
    if (number) {
        check(*number == value && *number >= 1 && *number <= row_count, "wrong row number");
    }
    return 0;
}
