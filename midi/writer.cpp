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
    // Written through a pointer into room for the longest case, then cut to size: a push per
    // byte costs more than the bytes at a million rows.
    std::vector<std::uint8_t> bytes(rows.size() * 3);
    std::uint8_t* out = bytes.data();
    for (const Row& row : rows) {
        if (const auto* command = std::get_if<CommandRow>(&row)) {
            *out++ = static_cast<std::uint8_t>(command->statusByte());
            *out++ = command->data1;
            if (dataByteCount(command->cmd) == 2) {
                *out++ = command->data2;
            }
        } else {
            *out++ = std::get<MarkerRow>(row).byte();
        }
    }
    bytes.resize(static_cast<std::size_t>(out - bytes.data()));
    return bytes;
}

} // namespace midi
