/*
 * Sorts bytes into complete system exclusive messages and the rest. SysexAssembler classifies each
 * byte with a single flag as state; splitSysex acts on each step, appending message bytes to one
 * buffer and cutting back to the last start when a message stays unfinished. Each input byte ends
 * up either in the buffer or in left_out, so the two add up to the input's size.
 */
#include "midi/sysex.hpp"

namespace midi {

SysexStep SysexAssembler::take(std::uint8_t byte) noexcept {
    if (byte == SYSEX_START) {
        in_message_ = true;
        return SysexStep::Begin;
    }
    if (!in_message_) {
        return SysexStep::Outside;
    }
    if (byte < 0x80) {
        return SysexStep::Data;
    }
    // Tested before the flag is cleared, so that a real-time byte leaves the message open. 0xF7
    // lies just below this range and goes on to end it.
    if (byte >= 0xF8) {
        return SysexStep::RealTime;
    }
    in_message_ = false;
    return byte == SYSEX_END ? SysexStep::End : SysexStep::CutShort;
}

SysexDump splitSysex(std::span<const std::uint8_t> bytes) {
    SysexDump dump;
    // A dump file is messages back to back: its own size is what they hold.
    dump.messages.bytes.reserve(bytes.size());
    std::size_t begun = 0; // where the message under way began in dump.messages.bytes
    SysexAssembler assembler;
    const auto dropUnfinished = [&] {
        dump.left_out += dump.messages.bytes.size() - begun;
        dump.messages.bytes.resize(begun);
    };
    for (const std::uint8_t byte : bytes) {
        // Read before take(), which leaves the flag true after any 0xF0: only the earlier value
        // tells whether a message was cut short.
        const bool was_in_message = assembler.inMessage();
        switch (assembler.take(byte)) {
        case SysexStep::Begin:
            if (was_in_message) {
                dropUnfinished();
            }
            begun = dump.messages.bytes.size();
            dump.messages.bytes.push_back(byte);
            break;
        case SysexStep::Data:
            dump.messages.bytes.push_back(byte);
            break;
        case SysexStep::End:
            dump.messages.bytes.push_back(byte);
            dump.messages.ends.push_back(dump.messages.bytes.size());
            break;
        case SysexStep::CutShort:
            dropUnfinished();
            // The byte that cut the message counts too: 0xF0 0x01 0x90 adds 2 for the dropped
            // start and 1 here.
            ++dump.left_out;
            break;
        case SysexStep::Outside:
        case SysexStep::RealTime:
            ++dump.left_out;
            break;
        }
    }
    if (assembler.inMessage()) {
        dropUnfinished();
    }
    return dump;
}

std::span<const std::uint8_t> manufacturerId(std::span<const std::uint8_t> message) {
    // 0xF0, the ID, at least 0xF7 after it.
    if (message.size() < 3 || message[1] >= 0x80) {
        return {};
    }
    if (message[1] != 0x00) {
        return message.subspan(1, 1);
    }
    // A three-byte ID needs five bytes: 0xF0, the ID and 0xF7.
    if (message.size() < 5 || message[2] >= 0x80 || message[3] >= 0x80) {
        return {};
    }
    return message.subspan(1, 3);
}

} // namespace midi
