#pragma once

#include "midi/writer.hpp"

#include <cstddef>
#include <cstdint>
#include <span>

// System exclusive messages: a dump file's content, and what an input hands over byte by byte.
namespace midi {

inline constexpr std::uint8_t SYSEX_START = 0xF0;
inline constexpr std::uint8_t SYSEX_END = 0xF7;

// What one byte does to the system exclusive message under way, if any.
enum class SysexStep {
    Outside,  // no message under way, and the byte begins none: it is no part of one
    Begin,    // 0xF0: a message begins; one under way is cut short by it
    Data,     // a data byte of the message under way
    End,      // 0xF7 ends the message under way: it is complete
    RealTime, // a real-time byte inside a message: no part of it, and the message goes on
    CutShort, // any other status byte ends the message under way unfinished; it is no part of it
};

// One byte at a time, as a MIDI cable delivers them: a message is 0xF0, data bytes and 0xF7.
// Real-time bytes (0xF8 to 0xFF) may stand inside it; any other status byte ends it unfinished,
// as a receiver on a cable takes it. Holds one state and allocates nothing: an input's
// real-time thread may use it.
class SysexAssembler {
public:
    SysexStep take(std::uint8_t byte) noexcept;
    bool inMessage() const noexcept { return in_message_; }

private:
    bool in_message_ = false;
};

struct SysexDump {
    // The complete messages in order, each 0xF0 ... 0xF7, real-time bytes inside them taken out.
    EncodedMessages messages;
    // Every other byte: outside any message, in unfinished ones, real-time ones inside them.
    std::size_t left_out = 0;
};

// The messages of a dump file's bytes, in one pass.
SysexDump splitSysex(std::span<const std::uint8_t> bytes);

// The manufacturer's ID of a message: its one byte after 0xF0, or three bytes when the first of
// them is 0x00; empty when the message is too short to hold it.
std::span<const std::uint8_t> manufacturerId(std::span<const std::uint8_t> message);

} // namespace midi
