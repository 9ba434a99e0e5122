/*
 * Turns markers into labels and bytes and back through one constant table, builds command rows,
 * and repacks titles. compactTitles goes over the rows twice: first it only measures the blocks
 * their titles use, then, if that pays, it copies the texts and replaces the titles in place.
 */
#include "midi/rows.hpp"

#include <array>

namespace midi {

// A million rows are held at once: keep a row within half a cache line.
static_assert(sizeof(Row) <= 32);

namespace {

struct MarkerInfo {
    Marker marker;
    std::string_view label;
    std::uint8_t byte;
};

// In the order of the Marker enumerators, because info() uses the enum value as the index:
// Marker::Stop is 3 and finds 252.
constexpr std::array<MarkerInfo, 5> MARKERS = {{
    {Marker::Clock, "Clock", 248},
    {Marker::Start, "Start", 250},
    {Marker::Continue, "Continue", 251},
    {Marker::Stop, "Stop", 252},
    {Marker::SPP, "SPP", 242},
}};

const MarkerInfo& info(Marker marker) noexcept {
    return MARKERS[static_cast<std::size_t>(marker)];
}

} // namespace

std::string_view MarkerRow::label() const noexcept {
    return info(marker).label;
}

std::uint8_t MarkerRow::byte() const noexcept {
    return info(marker).byte;
}

std::string_view displayText(const Row& row) noexcept {
    if (const auto* command = std::get_if<CommandRow>(&row)) {
        return command->title.view();
    }
    return std::get<MarkerRow>(row).label();
}

void compactTitles(std::span<Row> rows) {
    TitleBlockTally tally;
    for (const Row& row : rows) {
        if (const auto* command = std::get_if<CommandRow>(&row)) {
            tally.add(command->title);
        }
    }
    // Ten 20-byte titles in a 65536-byte block compare 65536 with 2 * 200, headers aside, and are
    // copied. With no text both sides are 0 and it returns, so the writer never gets 0, its sign
    // for the default size.
    if (tally.bytes() <= 2 * tally.apartBytes()) {
        return;
    }
    TitleWriter titles(tally.textBytes());
    for (Row& row : rows) {
        if (auto* command = std::get_if<CommandRow>(&row)) {
            // The old title holds its block while make() copies from it; the move assignment
            // swaps, so the temporary then releases the old block.
            command->title = titles.make(command->title.view());
        }
    }
}

CommandRow makeCommandRow(std::string_view title, int cmd, int data1, int data2, int channel) {
    return CommandRow{Title(title), static_cast<std::uint8_t>(cmd),
                      static_cast<std::uint8_t>(data1), static_cast<std::uint8_t>(data2),
                      static_cast<std::uint8_t>(channel)};
}

std::optional<MarkerRow> markerFromLabel(std::string_view label) noexcept {
    for (const auto& marker : MARKERS) {
        if (marker.label == label) {
            return MarkerRow{marker.marker};
        }
    }
    return std::nullopt;
}

} // namespace midi
