// Any bytes, with a transform drawn from the first four: the bytes transformBytes gives read as
// the rows transformRows makes of the bytes' rows, or both refuse the same note of the same row;
// the bytes keep their length, and only channel status and data bytes change, each within its
// kind.
#include "midi/reader.hpp"
#include "midi/transform.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <variant>

namespace {

void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "transform_bytes_fuzz: %s\n", what);
        std::abort();
    }
}

midi::RowTransform drawTransform(std::span<const std::uint8_t, 4> draw) {
    midi::RowTransform transform;
    // The top bit turns the channel move on, and the next bit chooses between a given source
    // channel and none. Bytes 0xC3, 0x05 give a move from 3 to 5; 0x83, 0x05 leave the source
    // unset.
    if ((draw[0] & 0x80) != 0) {
        transform.channel = midi::ChannelMove{
            (draw[0] & 0x40) != 0 ? std::optional<int>(draw[0] & 0x0F) : std::nullopt,
            draw[1] & 0x0F};
    }
    // The remainder keeps the sign of the signed byte, so the result runs both ways but never
    // passes TRANSPOSE_LIMIT in either direction.
    transform.transpose = static_cast<std::int8_t>(draw[2]) % (midi::TRANSPOSE_LIMIT + 1);
    switch (draw[3] % 3) {
    case 0:
        break;
    case 1:
        // The mask keeps the velocity within 0 to 127: a draw of 130 leaves remainder 1 and sets
        // velocity 2.
        transform.velocity = midi::SetVelocity{draw[3] & 0x7F};
        break;
    default:
        // Multiplies before dividing; the other order would give 0 for every draw below 255.
        transform.velocity = midi::ScaleVelocity{draw[3] * midi::VELOCITY_PERCENT_LIMIT / 255};
        break;
    }
    return transform;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The fixed-size span below needs four bytes to be there; a shorter input would break its
    // precondition.
    if (size < 4) {
        return 0;
    }
    const auto transform = drawTransform(std::span<const std::uint8_t, 4>(data, 4));
    const std::span<const std::uint8_t> bytes(data + 4, size - 4);

    midi::RowList rows = midi::parseMidiData(bytes);
    const auto expected = midi::transformRows(rows, transform);
    const auto outcome = midi::transformBytes(bytes, transform);
    // transformRows is the reference: when it refuses, transformBytes must refuse as well, with
    // the same row offset and note, and there are no bytes left to compare.
    if (const auto* refused = std::get_if<midi::NoteOutOfRange>(&expected)) {
        const auto* got = std::get_if<midi::NoteOutOfRange>(&outcome);
        check(got != nullptr, "the rows refuse a note, the bytes do not");
        check(got->offset == refused->offset && got->note == refused->note,
              "the bytes refuse another note than the rows");
        return 0;
    }
    const auto* got = std::get_if<midi::TransformedBytes>(&outcome);
    check(got != nullptr, "the bytes refuse a note, the rows do not");
    const auto& run = std::get<midi::TransformedRun>(expected);
    // The run holds only a stretch of rows, starting at run.offset. Laying it over the original
    // rows gives the whole expected list, with the rows outside the run required to stay as they
    // were.
    std::copy(run.rows.begin(), run.rows.end(),
              rows.begin() + static_cast<std::ptrdiff_t>(run.offset));
    check(got->changed == run.changed, "another count of changed rows than the rows'");
    check(midi::parseMidiData(got->bytes) == rows, "the bytes read as other rows");
    // Must come before the loop, which indexes both byte sequences with one position.
    check(got->bytes.size() == bytes.size(), "the bytes changed length");
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const int was = bytes[at];
        const int is = got->bytes[at];
        // 0x93 may become 0x95, another channel of the same command, but not 0x83. Bytes from 0xF0
        // up must stay the same.
        check(was == is || (was < 0x80 && is < 0x80) || (was < 0xF0 && (was & 0xF0) == (is & 0xF0)),
              "a byte other than a channel status or data byte changed, or changed kind");
    }
    return 0;
}
