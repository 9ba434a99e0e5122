// Any bytes: every message split from them is one whole system exclusive message, each byte is
// kept or counted once, and the kept messages split again give themselves and nothing left out.
#include "midi/sysex.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "sysex_fuzz: %s\n", what);
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const midi::SysexDump dump = midi::splitSysex(std::span(data, size));
    check(dump.messages.bytes.size() + dump.left_out == size, "a byte neither kept nor counted");
    for (std::size_t at = 0; at < dump.messages.size(); ++at) {
        const std::span<const std::uint8_t> message = dump.messages[at];
        check(message.size() >= 2, "a message shorter than its start and end");
        check(message.front() == midi::SYSEX_START && message.back() == midi::SYSEX_END,
              "a message that does not begin with 0xF0 and end with 0xF7");
        for (const std::uint8_t byte : message.subspan(1, message.size() - 2)) {
            check(byte < 0x80, "a status byte inside a message");
        }
    }
    const midi::SysexDump again = midi::splitSysex(dump.messages.bytes);
    check(again.left_out == 0, "the kept messages split again leave bytes out");
    check(again.messages.bytes == dump.messages.bytes && again.messages.ends == dump.messages.ends,
          "the kept messages split again give other messages");
    return 0;
}
