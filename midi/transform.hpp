#pragma once

#include "midi/rows.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <variant>
#include <vector>

namespace midi {

inline constexpr int TRANSPOSE_LIMIT = 127;        // semitones either way
inline constexpr int VELOCITY_PERCENT_LIMIT = 400; // the largest scale

// Rows on channel `from`, or on any channel when it is absent, go to channel `to`. Channels
// 0..15, as the status byte holds them.
struct ChannelMove {
    std::optional<int> from;
    int to = 0;
    friend bool operator==(const ChannelMove&, const ChannelMove&) = default;
};

struct KeepVelocity {
    friend bool operator==(const KeepVelocity&, const KeepVelocity&) = default;
};
struct SetVelocity {
    int value = 100; // 0..127
    friend bool operator==(const SetVelocity&, const SetVelocity&) = default;
};
struct ScaleVelocity {
    int percent = 100; // 0..VELOCITY_PERCENT_LIMIT, the result rounded to the nearest
    friend bool operator==(const ScaleVelocity&, const ScaleVelocity&) = default;
};
using VelocityChange = std::variant<KeepVelocity, SetVelocity, ScaleVelocity>;

// What Transform Rows does to every channel message of the rows it is given; its parts go
// together in any combination. Marker rows are never touched.
struct RowTransform {
    std::optional<ChannelMove> channel;
    // Semitones, -TRANSPOSE_LIMIT..TRANSPOSE_LIMIT: the note of Note On, Note Off and Poly
    // Aftertouch.
    int transpose = 0;
    // The velocity of Note On and Note Off, within 0..127. A Note On keeps at least 1, which a
    // Note On of velocity 0 (a Note Off written under running status) never had: it stays 0.
    VelocityChange velocity;
    friend bool operator==(const RowTransform&, const RowTransform&) = default;
};

// The rows a transform changed, from the first of them to the last, with the rows between as
// they were: what goes back into the list in one run.
struct TransformedRun {
    std::size_t offset = 0; // of its first row within the rows given
    RowList rows;           // empty when no row changed
    std::size_t changed = 0;
};

// The first row whose note the transpose would take out of 0..127: nothing is transformed.
struct NoteOutOfRange {
    std::size_t offset = 0; // within the rows given
    int note = 0;           // the row's note as it is
};

using TransformOutcome = std::variant<TransformedRun, NoteOutOfRange>;

// One pass over the rows. A row whose bytes change gets the title the reader gives those bytes;
// a row whose bytes stay keeps its title, whoever made it.
TransformOutcome transformRows(std::span<const Row> rows, const RowTransform& transform);
// The same pass over the rows at the offsets given (ascending, within rows) only: the others
// stay as they are, whatever the transform would make of them.
TransformOutcome transformRows(std::span<const Row> rows, const RowTransform& transform,
                               std::span<const std::size_t> only);

// The transform made to raw command bytes in place: each message it changes gets its new bytes
// where its old ones stood, a status byte that running status shares changing for every message
// that shares it alike (they share its channel). Every other byte stays as it is: system
// exclusive, song position's data bytes, running status, bytes the reader drops.
struct TransformedBytes {
    std::vector<std::uint8_t> bytes;
    std::size_t changed = 0; // rows, as parseMidiData reads them, whose bytes changed
};

// NoteOutOfRange's offset is the row's position among the rows parseMidiData reads.
using BytesOutcome = std::variant<TransformedBytes, NoteOutOfRange>;

BytesOutcome transformBytes(std::span<const std::uint8_t> data, const RowTransform& transform);

} // namespace midi
