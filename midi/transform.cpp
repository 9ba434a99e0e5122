#include "midi/transform.hpp"

#include "midi/huge_pages.hpp"
#include "midi/reader.hpp"
#include "midi/scanner.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>

namespace midi {
namespace {

bool carriesNote(int cmd) {
    return cmd == NOTE_ON || cmd == NOTE_OFF || cmd == POLY_AFTERTOUCH;
}

int changedVelocity(int cmd, int velocity, const VelocityChange& change) {
    if (cmd != NOTE_ON && cmd != NOTE_OFF) {
        return velocity;
    }
    // A Note On of velocity 0 is a Note Off: giving it a velocity would start a note that
    // never ends.
    if (cmd == NOTE_ON && velocity == 0) {
        return 0;
    }
    int result = velocity;
    if (const auto* set = std::get_if<SetVelocity>(&change)) {
        result = set->value;
    } else if (const auto* scale = std::get_if<ScaleVelocity>(&change)) {
        result = (velocity * scale->percent + 50) / 100;
    }
    // Nor may a Note On become one.
    return std::clamp(result, cmd == NOTE_ON ? 1 : 0, 127);
}

// One channel message's values after the transform; nothing when the transpose takes its note
// out of 0..127. data2 is 0 for the one-data-byte commands, as the reader gives it.
struct Message {
    int channel = 0;
    int data1 = 0;
    int data2 = 0;
    friend bool operator==(const Message&, const Message&) = default;
};

std::optional<Message> transformedMessage(int cmd, const Message& message,
                                          const RowTransform& transform) {
    Message result = message;
    if (transform.channel &&
        (!transform.channel->from || *transform.channel->from == message.channel)) {
        result.channel = transform.channel->to;
    }
    if (carriesNote(cmd)) {
        result.data1 += transform.transpose;
        if (result.data1 < 0 || result.data1 > 127) {
            return std::nullopt;
        }
    }
    result.data2 = changedVelocity(cmd, message.data2, transform.velocity);
    return result;
}

// The pass over the rows for which takes_part(offset) holds, asked in ascending order.
template <class TakesPart>
TransformOutcome transformWhere(std::span<const Row> rows, const RowTransform& transform,
                                TakesPart takes_part) {
    TransformedRun run;
    // The reader's titles, made in its shared blocks: no allocation per row.
    TitleWriter titles;
    std::size_t run_length = 0; // up to and with the last changed row
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const auto* row = takes_part(at) ? std::get_if<CommandRow>(&rows[at]) : nullptr;
        std::optional<Message> changed;
        if (row != nullptr) {
            const Message old{row->channel, row->data1, row->data2};
            changed = transformedMessage(row->cmd, old, transform);
            if (!changed) {
                return NoteOutOfRange{at, row->data1};
            }
            if (*changed == old) {
                changed.reset();
            }
        }
        if (changed) {
            if (run.changed == 0) {
                run.offset = at;
                // One allocation for the rest of the rows, as the reader makes for its rows.
                run.rows.reserve(rows.size() - at);
                adviseHugePages(run.rows.data(), run.rows.capacity() * sizeof(Row));
            }
            const std::array message{static_cast<std::uint8_t>(row->cmd + changed->channel),
                                     static_cast<std::uint8_t>(changed->data1),
                                     static_cast<std::uint8_t>(changed->data2)};
            const auto length = static_cast<std::size_t>(dataByteCount(row->cmd)) + 1;
            run.rows.emplace_back(parseMidiMessage({message.data(), length}, titles));
            ++run.changed;
            run_length = run.rows.size();
        } else if (run.changed > 0) {
            run.rows.push_back(rows[at]);
        }
    }
    // The rows copied after the last change go back out.
    run.rows.erase(run.rows.begin() + static_cast<std::ptrdiff_t>(run_length), run.rows.end());
    return run;
}

} // namespace

TransformOutcome transformRows(std::span<const Row> rows, const RowTransform& transform) {
    return transformWhere(rows, transform, [](std::size_t) { return true; });
}

TransformOutcome transformRows(std::span<const Row> rows, const RowTransform& transform,
                               std::span<const std::size_t> only) {
    auto next = only.begin();
    return transformWhere(rows, transform, [&](std::size_t at) {
        while (next != only.end() && *next < at) {
            ++next;
        }
        return next != only.end() && *next == at;
    });
}

BytesOutcome transformBytes(std::span<const std::uint8_t> data, const RowTransform& transform) {
    TransformedBytes result{{data.begin(), data.end()}, 0};
    std::size_t rows = 0;
    std::optional<NoteOutOfRange> out_of_range;
    scanMidiData(
        data, [&](Marker) { ++rows; },
        [&](const ScannedMessage& message) {
            const int cmd = message.msg[0] & 0xF0;
            const bool two_data_bytes = message.num_data_bytes == 2;
            const Message old{message.msg[0] & 0x0F, message.msg[1],
                              two_data_bytes ? message.msg[2] : 0};
            const auto changed = transformedMessage(cmd, old, transform);
            if (!changed) {
                out_of_range = NoteOutOfRange{rows, old.data1};
                return false;
            }
            if (*changed != old) {
                // Every message under running status has this status byte's channel, and a
                // channel move gives them all the same new one: written again alike.
                result.bytes[message.status_at] = static_cast<std::uint8_t>(cmd + changed->channel);
                result.bytes[message.data_at[0]] = static_cast<std::uint8_t>(changed->data1);
                if (two_data_bytes) {
                    result.bytes[message.data_at[1]] = static_cast<std::uint8_t>(changed->data2);
                }
                ++result.changed;
            }
            ++rows;
            return true;
        });
    if (out_of_range) {
        return *out_of_range;
    }
    return result;
}

} // namespace midi
