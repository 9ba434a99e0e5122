#include "midi/writer.hpp"

namespace midi {

void appendEncodedRow(std::vector<std::uint8_t>& out, const Row& row) {
    if (const auto* marker = std::get_if<MarkerRow>(&row)) {
        out.push_back(marker->byte());
        return;
    }
    const auto& command = std::get<CommandRow>(row);
    out.push_back(static_cast<std::uint8_t>(command.statusByte()));
    out.push_back(command.data1);
    if (dataByteCount(command.cmd) == 2) {
        out.push_back(command.data2);
    }
}

std::vector<std::uint8_t> encodeRows(std::span<const Row> rows) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(rows.size() * 3);
    for (const Row& row : rows) {
        appendEncodedRow(bytes, row);
    }
    return bytes;
}

} // namespace midi
