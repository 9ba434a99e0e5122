#include "midi/transform.hpp"

#include "midi/huge_pages.hpp"
#include "midi/reader.hpp"

#include <algorithm>
#include <array>
#include <cstdint>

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
        std::array<std::uint8_t, 3> message{};
        bool changed = false;
        if (row != nullptr) {
            int channel = row->channel;
            int data1 = row->data1;
            if (transform.channel &&
                (!transform.channel->from || *transform.channel->from == channel)) {
                channel = transform.channel->to;
            }
            if (carriesNote(row->cmd)) {
                data1 += transform.transpose;
                if (data1 < 0 || data1 > 127) {
                    return NoteOutOfRange{at, row->data1};
                }
            }
            const int data2 = changedVelocity(row->cmd, row->data2, transform.velocity);
            changed = channel != row->channel || data1 != row->data1 || data2 != row->data2;
            message = {static_cast<std::uint8_t>(row->cmd + channel),
                       static_cast<std::uint8_t>(data1), static_cast<std::uint8_t>(data2)};
        }
        if (changed) {
            if (run.changed == 0) {
                run.offset = at;
                // One allocation for the rest of the rows, as the reader makes for its rows.
                run.rows.reserve(rows.size() - at);
                adviseHugePages(run.rows.data(), run.rows.capacity() * sizeof(Row));
            }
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

} // namespace midi
