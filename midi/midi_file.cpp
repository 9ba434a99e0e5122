#include "midi/midi_file.hpp"

#include "midi/huge_pages.hpp"
#include "midi/reader.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace midi {
namespace {

constexpr std::size_t CHUNK_HEADER = 8;
constexpr std::size_t SMF_HEADER_LENGTH = 6;
// The largest value a variable-length number of four bytes holds.
constexpr std::uint32_t VARIABLE_LENGTH_MAX = 0x0FFF'FFFF;

constexpr std::uint8_t META_EVENT = 0xFF;
constexpr std::uint8_t SYSEX_EVENT = 0xF0;
constexpr std::uint8_t ESCAPE_EVENT = 0xF7; // a sysex continuation, or any bytes at all
constexpr std::uint8_t END_OF_TRACK = 0x2F;

bool isChunk(std::span<const std::uint8_t> bytes, std::string_view id) {
    return bytes.size() >= id.size() && std::equal(id.begin(), id.end(), bytes.begin());
}

std::uint32_t bigEndian(std::span<const std::uint8_t> bytes) {
    std::uint32_t value = 0;
    for (const std::uint8_t byte : bytes) {
        value = value << 8 | byte;
    }
    return value;
}

std::uint32_t littleEndian32(std::span<const std::uint8_t, 4> bytes) {
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

// Two upper-case digits, as MIDI documents write a status byte.
std::string hexByte(std::uint8_t byte) {
    std::array<char, 2> digits{'0', '0'};
    std::to_chars(digits.data() + (byte < 0x10 ? 1 : 0), digits.data() + digits.size(), byte, 16);
    std::ranges::transform(digits, digits.begin(), [](char digit) {
        return digit >= 'a' ? static_cast<char>(digit - 'a' + 'A') : digit;
    });
    return {digits.data(), digits.size()};
}

// Bytes read from the front; every read is checked against what remains by the caller.
class Cursor {
public:
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t remaining() const noexcept { return bytes_.size() - at_; }
    bool atEnd() const noexcept { return at_ == bytes_.size(); }
    std::uint8_t next() noexcept { return bytes_[at_++]; }
    std::span<const std::uint8_t> take(std::size_t count) noexcept {
        const auto taken = bytes_.subspan(at_, count);
        at_ += count;
        return taken;
    }
    void skip(std::size_t count) noexcept { at_ += count; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

enum class Number { Read, CutOff, TooLong };

// A delta time or a length: seven bits a byte, the top bit set on every byte but the last.
Number readVariableLength(Cursor& in, std::uint32_t& value) noexcept {
    value = 0;
    for (int length = 0; length < 4; ++length) {
        if (in.atEnd()) {
            return Number::CutOff;
        }
        const std::uint8_t byte = in.next();
        value = value << 7 | (byte & 0x7Fu);
        if (byte < 0x80) {
            return Number::Read;
        }
    }
    return Number::TooLong;
}

// A channel message at its absolute time in ticks, before the tracks are merged.
struct TimedMessage {
    std::uint64_t tick = 0;
    std::array<std::uint8_t, 3> bytes{};
    std::uint8_t size = 0;
};

bool earlier(const TimedMessage& a, const TimedMessage& b) noexcept {
    return a.tick < b.tick;
}

// Merges the sorted runs that `bounds` marks off, two at a time, into one sorted run. A stable
// merge of neighbours keeps ties in track order, then in file order.
void mergeRuns(std::vector<TimedMessage>& events, std::vector<std::size_t> bounds) {
    std::vector<TimedMessage> merged(events.size());
    while (bounds.size() > 2) {
        std::vector<std::size_t> next{0};
        std::size_t run = 0;
        for (; run + 2 < bounds.size(); run += 2) {
            const auto at = [&events](std::size_t index) {
                return events.begin() + static_cast<std::ptrdiff_t>(index);
            };
            std::merge(at(bounds[run]), at(bounds[run + 1]), at(bounds[run + 1]),
                       at(bounds[run + 2]),
                       merged.begin() + static_cast<std::ptrdiff_t>(bounds[run]), earlier);
            next.push_back(bounds[run + 2]);
        }
        if (run + 1 < bounds.size()) {
            std::copy(events.begin() + static_cast<std::ptrdiff_t>(bounds[run]), events.end(),
                      merged.begin() + static_cast<std::ptrdiff_t>(bounds[run]));
            next.push_back(bounds.back());
        }
        events.swap(merged);
        bounds = std::move(next);
    }
}

// What reading one event, or a whole track, came to. A track ends in any but Read.
enum class Outcome { Read, EndOfTrack, NoEndOfTrack, EventCutOff, MessageCutOff, Refused };

class SmfReader {
public:
    // The events are not reserved for from the file's size: a file of meta events or system
    // exclusive messages holds none, and the reserve would be many times the file (committed
    // memory on Windows). They grow with what is read.
    explicit SmfReader(std::span<const std::uint8_t> file) : file_(file) {}

    std::variant<MidiFileContent, MidiFileRefusal> read();

private:
    bool readHeader(Cursor& in);
    bool readChunks(Cursor& in);
    bool readTrackChunk(Cursor& in, std::uint32_t length);
    Outcome readTrack(std::span<const std::uint8_t> track);
    Outcome readChannelMessage(Cursor& in, std::uint8_t first_byte);
    Outcome skipLengthOfBytes(Cursor& in);
    Outcome readNumber(Cursor& in, std::uint32_t& value);
    MidiFileContent finish();

    bool refuse(std::string reason) {
        refusal_ = MidiFileRefusal{std::move(reason)};
        return false;
    }
    std::string trackLabel() const { return "track " + std::to_string(track_number_); }
    Outcome refuseInTrack(std::string_view what) {
        refuse(std::string(what) + " in " + trackLabel());
        return Outcome::Refused;
    }
    void noteDamage(std::string text) {
        if (!content_.damage) {
            content_.damage = std::move(text);
        }
    }

    std::span<const std::uint8_t> file_;
    MidiFileContent content_;
    std::optional<MidiFileRefusal> refusal_;
    std::vector<TimedMessage> events_;
    std::vector<std::size_t> run_bounds_{0}; // where each track's messages begin and end
    unsigned format_ = 0;
    std::size_t declared_tracks_ = 0;
    std::size_t track_number_ = 0; // counted from 1, as the console names tracks
    std::uint64_t tick_ = 0;
    std::uint8_t running_status_ = 0; // 0: none in force
};

std::variant<MidiFileContent, MidiFileRefusal> SmfReader::read() {
    Cursor in(file_);
    if (!readHeader(in) || !readChunks(in)) {
        return std::move(*refusal_);
    }
    return finish();
}

bool SmfReader::readHeader(Cursor& in) {
    if (in.remaining() < CHUNK_HEADER || !isChunk(in.take(4), "MThd")) {
        return refuse("no MThd header");
    }
    const std::uint32_t length = bigEndian(in.take(4));
    if (length < SMF_HEADER_LENGTH) {
        return refuse("a header length of " + std::to_string(length) + " is less than 6");
    }
    if (length > in.remaining()) {
        return refuse("the header runs past the end of the file");
    }
    const auto header = in.take(length);
    format_ = bigEndian(header.subspan(0, 2));
    declared_tracks_ = bigEndian(header.subspan(2, 2));
    // header[4..5], the division, gives ticks a length in time; only their order is kept.
    if (format_ > 2) {
        return refuse("format " + std::to_string(format_) + " is not 0, 1 or 2");
    }
    return true;
}

bool SmfReader::readChunks(Cursor& in) {
    // Fewer bytes than a chunk header at the end are padding or a cut-off header: nothing.
    while (in.remaining() >= CHUNK_HEADER) {
        const bool track = isChunk(in.take(4), "MTrk");
        const std::uint32_t length = bigEndian(in.take(4));
        if (track) {
            if (!readTrackChunk(in, length)) {
                return false;
            }
        } else if (length > in.remaining()) {
            return refuse("a chunk runs past the end of the file");
        } else {
            in.skip(length);
        }
    }
    return true;
}

bool SmfReader::readTrackChunk(Cursor& in, std::uint32_t length) {
    ++track_number_;
    std::size_t available = length;
    if (length > in.remaining()) {
        if (track_number_ < declared_tracks_) {
            return refuse(trackLabel() + " of " + std::to_string(declared_tracks_) +
                          " runs past the end of the file");
        }
        // A file cut short: players play what arrived.
        noteDamage("the last track runs past the end of the file");
        available = in.remaining();
    }
    // Format 2 tracks are songs of their own, one after another.
    if (format_ != 2) {
        tick_ = 0;
    }
    const Outcome outcome = readTrack(in.take(available));
    if (events_.size() > run_bounds_.back()) {
        run_bounds_.push_back(events_.size());
    }
    switch (outcome) {
    case Outcome::Refused:
        return false;
    case Outcome::NoEndOfTrack:
        noteDamage(trackLabel() + " has no end-of-track event");
        break;
    case Outcome::EventCutOff:
        noteDamage("an event cut off at the end of " + trackLabel());
        break;
    case Outcome::MessageCutOff:
        noteDamage("a message cut off at the end of " + trackLabel());
        break;
    case Outcome::EndOfTrack:
    case Outcome::Read:
        break;
    }
    return true;
}

// One event at a time: a delta time, then a meta event, a sysex event or a channel message,
// its status byte left out under running status.
Outcome SmfReader::readTrack(std::span<const std::uint8_t> track) {
    Cursor in(track);
    running_status_ = 0;
    while (!in.atEnd()) {
        std::uint32_t delta = 0;
        if (const Outcome outcome = readNumber(in, delta); outcome != Outcome::Read) {
            return outcome;
        }
        tick_ += delta;
        if (in.atEnd()) {
            return Outcome::EventCutOff;
        }
        const std::uint8_t status = in.next();
        if (status == META_EVENT) {
            // Meta and sysex events cancel running status.
            running_status_ = 0;
            if (in.atEnd()) {
                return Outcome::EventCutOff;
            }
            const bool end_of_track = in.next() == END_OF_TRACK;
            if (const Outcome outcome = skipLengthOfBytes(in); outcome != Outcome::Read) {
                return outcome;
            }
            ++content_.meta_events;
            if (end_of_track) {
                // Whatever follows the end of the track inside its chunk is not played.
                return Outcome::EndOfTrack;
            }
        } else if (status == SYSEX_EVENT || status == ESCAPE_EVENT) {
            running_status_ = 0;
            if (const Outcome outcome = skipLengthOfBytes(in); outcome != Outcome::Read) {
                return outcome;
            }
            ++content_.sysex_messages;
        } else if (status > SYSEX_EVENT) {
            // The file format defines no system common or real-time event (an F7 escape
            // carries such bytes when a file must): a file holding one bare is not guessed at.
            return refuseInTrack("a system status byte " + hexByte(status));
        } else if (const Outcome outcome = readChannelMessage(in, status);
                   outcome != Outcome::Read) {
            return outcome;
        }
    }
    return Outcome::NoEndOfTrack;
}

// A delta time or a length inside a track.
Outcome SmfReader::readNumber(Cursor& in, std::uint32_t& value) {
    switch (readVariableLength(in, value)) {
    case Number::CutOff:
        return Outcome::EventCutOff;
    case Number::TooLong:
        return refuseInTrack("a variable-length number longer than 4 bytes");
    case Number::Read:
        break;
    }
    return Outcome::Read;
}

// A variable-length length and that many bytes.
Outcome SmfReader::skipLengthOfBytes(Cursor& in) {
    std::uint32_t length = 0;
    if (const Outcome outcome = readNumber(in, length); outcome != Outcome::Read) {
        return outcome;
    }
    if (length > in.remaining()) {
        return Outcome::EventCutOff;
    }
    in.skip(length);
    return Outcome::Read;
}

Outcome SmfReader::readChannelMessage(Cursor& in, std::uint8_t first_byte) {
    TimedMessage message{tick_, {}, 0};
    std::uint8_t data = first_byte;
    if (first_byte >= 0x80) {
        running_status_ = first_byte;
        if (in.atEnd()) {
            return Outcome::MessageCutOff;
        }
        data = in.next();
    } else if (running_status_ == 0) {
        return refuseInTrack("a data byte with no running status");
    }
    message.bytes[0] = running_status_;
    const auto data_bytes = static_cast<std::uint8_t>(dataByteCount(running_status_ & 0xF0));
    for (std::uint8_t index = 1; index <= data_bytes; ++index) {
        if (index > 1) {
            if (in.atEnd()) {
                return Outcome::MessageCutOff;
            }
            data = in.next();
        }
        if (data >= 0x80) {
            return refuseInTrack("a status byte " + hexByte(data) + " where a data byte belongs");
        }
        message.bytes[index] = data;
    }
    message.size = static_cast<std::uint8_t>(data_bytes + 1);
    events_.push_back(message);
    return Outcome::Read;
}

MidiFileContent SmfReader::finish() {
    if (!std::is_sorted(events_.begin(), events_.end(), earlier)) {
        mergeRuns(events_, run_bounds_);
    }
    RowList& rows = content_.rows;
    rows.reserve(events_.size());
    adviseHugePages(rows.data(), rows.capacity() * sizeof(Row));
    // One writer for the whole file: titles share blocks as they do for a command file.
    TitleWriter titles;
    for (const TimedMessage& message : events_) {
        rows.emplace_back(parseMidiMessage({message.bytes.data(), message.size}, titles));
    }
    return std::move(content_);
}

// An RMID file: "RIFF", its length, "RMID", then RIFF chunks (little-endian lengths, padded to
// an even length), one of them "data" holding the Standard MIDI File.
std::variant<MidiFileContent, MidiFileRefusal> readRmid(std::span<const std::uint8_t> file) {
    constexpr std::size_t RIFF_HEADER = 12;
    if (file.size() < RIFF_HEADER || !isChunk(file.subspan(8), "RMID")) {
        return MidiFileRefusal{"a RIFF file that is not RMID"};
    }
    Cursor in(file.subspan(RIFF_HEADER));
    while (in.remaining() >= CHUNK_HEADER) {
        const bool data = isChunk(in.take(4), "data");
        const std::uint32_t length = littleEndian32(in.take(4).first<4>());
        if (data) {
            // A data chunk cut short is a cut-off MIDI file; the MIDI file's reader says so.
            return SmfReader(in.take(std::min<std::size_t>(length, in.remaining()))).read();
        }
        const std::size_t padded = std::size_t{length} + (length & 1u);
        if (padded > in.remaining()) {
            break;
        }
        in.skip(padded);
    }
    return MidiFileRefusal{"an RMID file with no data chunk"};
}

std::size_t variableLengthSize(std::uint32_t value) noexcept {
    std::size_t size = 1;
    while (value >= 0x80) {
        value >>= 7;
        ++size;
    }
    return size;
}

std::uint8_t* putVariableLength(std::uint8_t* out, std::uint32_t value) noexcept {
    const std::size_t size = variableLengthSize(value);
    for (std::size_t shift = size; shift-- > 0;) {
        const auto seven_bits = static_cast<std::uint8_t>(value >> (7 * shift) & 0x7F);
        *out++ = shift == 0 ? seven_bits : static_cast<std::uint8_t>(seven_bits | 0x80);
    }
    return out;
}

std::uint8_t* putBigEndian(std::uint8_t* out, std::uint32_t value, std::size_t bytes) noexcept {
    for (std::size_t shift = bytes; shift-- > 0;) {
        *out++ = static_cast<std::uint8_t>(value >> (8 * shift));
    }
    return out;
}

std::uint8_t* putBytes(std::uint8_t* out, std::string_view bytes) noexcept {
    return std::copy(bytes.begin(), bytes.end(), out);
}

constexpr std::uint16_t TICKS_PER_QUARTER = 480;
constexpr std::uint8_t TICKS_BETWEEN_MESSAGES = 120; // a sixteenth note: one byte of delta
// At time 0: 500,000 microseconds a quarter note, 120 bpm.
constexpr std::array<std::uint8_t, 7> SET_TEMPO_120_BPM = {0x00, 0xFF, 0x51, 0x03,
                                                           0x07, 0xA1, 0x20};
constexpr std::array<std::uint8_t, 4> END_OF_TRACK_AT_ONCE = {0x00, 0xFF, END_OF_TRACK, 0x00};

} // namespace

std::variant<MidiFileContent, MidiFileRefusal> readMidiFile(std::span<const std::uint8_t> bytes) {
    if (isChunk(bytes, "RIFF")) {
        return readRmid(bytes);
    }
    return SmfReader(bytes).read();
}

MidiFileBytes writeMidiFile(std::span<const Row> rows, std::string_view track_name) {
    MidiFileBytes file;
    const std::string_view name = track_name.substr(0, VARIABLE_LENGTH_MAX);
    const auto name_length = static_cast<std::uint32_t>(name.size());

    // Sizes first, so that the file is written into one allocation.
    std::size_t message_bytes = 0;
    for (const Row& row : rows) {
        if (const auto* command = std::get_if<CommandRow>(&row)) {
            message_bytes += 2 + static_cast<std::size_t>(dataByteCount(command->cmd));
        } else {
            ++file.marker_rows_left_out;
        }
    }
    const std::size_t track_length = 3 + variableLengthSize(name_length) + name.size() +
                                     SET_TEMPO_120_BPM.size() + message_bytes +
                                     END_OF_TRACK_AT_ONCE.size();
    if (track_length > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("too many rows for one MIDI track");
    }
    file.bytes.resize(CHUNK_HEADER + SMF_HEADER_LENGTH + CHUNK_HEADER + track_length);

    std::uint8_t* out = file.bytes.data();
    out = putBytes(out, "MThd");
    out = putBigEndian(out, SMF_HEADER_LENGTH, 4);
    out = putBigEndian(out, 0, 2); // format 0
    out = putBigEndian(out, 1, 2); // one track
    out = putBigEndian(out, TICKS_PER_QUARTER, 2);
    out = putBytes(out, "MTrk");
    out = putBigEndian(out, static_cast<std::uint32_t>(track_length), 4);
    *out++ = 0x00;
    *out++ = META_EVENT;
    *out++ = 0x03; // track name
    out = putVariableLength(out, name_length);
    out = putBytes(out, name);
    out = std::copy(SET_TEMPO_120_BPM.begin(), SET_TEMPO_120_BPM.end(), out);
    std::uint8_t delta = 0;
    for (const Row& row : rows) {
        if (const auto* command = std::get_if<CommandRow>(&row)) {
            *out++ = delta;
            delta = TICKS_BETWEEN_MESSAGES;
            *out++ = static_cast<std::uint8_t>(command->statusByte());
            *out++ = command->data1;
            if (dataByteCount(command->cmd) == 2) {
                *out++ = command->data2;
            }
        }
    }
    std::copy(END_OF_TRACK_AT_ONCE.begin(), END_OF_TRACK_AT_ONCE.end(), out);
    return file;
}

} // namespace midi
