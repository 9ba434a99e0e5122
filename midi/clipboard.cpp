#include "midi/clipboard.hpp"

#include "midi/huge_pages.hpp"
#include "midi/reader.hpp"

#include <algorithm>
#include <array>

namespace midi {
namespace {

constexpr std::string_view HEAD = "srq rows";
constexpr std::uint8_t VERSION = 1;
constexpr std::size_t HEAD_SIZE = HEAD.size() + 1;
constexpr std::array MARKERS{Marker::Clock, Marker::Start, Marker::Continue, Marker::Stop,
                             Marker::SPP};

// A row's bytes as the writer writes them, and how many there are.
struct RowBytes {
    std::array<std::uint8_t, 3> bytes{};
    std::size_t size = 0;
};

RowBytes bytesOf(const Row& row) {
    if (const auto* marker = std::get_if<MarkerRow>(&row)) {
        return {{marker->byte()}, 1};
    }
    const auto& command = std::get<CommandRow>(row);
    const auto status = static_cast<std::uint8_t>(command.statusByte());
    if (dataByteCount(command.cmd) == 1) {
        return {{status, command.data1}, 2};
    }
    return {{status, command.data1, command.data2}, 3};
}

// The marker row the reader makes of a byte, if it keeps that byte as one.
std::optional<MarkerRow> markerOf(std::uint8_t byte) {
    for (const Marker marker : MARKERS) {
        if (MarkerRow{marker}.byte() == byte) {
            return MarkerRow{marker};
        }
    }
    return std::nullopt;
}

// Whether bytes are one row exactly as the writer writes it.
bool isWrittenRow(std::span<const std::uint8_t> bytes) {
    if (bytes.size() == 1) {
        return markerOf(bytes[0]).has_value();
    }
    const std::uint8_t status = bytes[0];
    if (status < 0x80 || status >= 0xF0 ||
        bytes.size() != 1 + static_cast<std::size_t>(dataByteCount(status & 0xF0))) {
        return false;
    }
    return std::all_of(bytes.begin() + 1, bytes.end(),
                       [](std::uint8_t byte) { return byte < 0x80; });
}

constexpr std::string_view HEX_DIGITS = "0123456789ABCDEF";

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

// Appends the bytes that words separated by blanks spell in hex, one or two digits each; when
// one word is no such byte, appends nothing and says so.
bool appendHexBytes(std::string_view words, std::vector<std::uint8_t>& out) {
    const std::size_t before = out.size();
    std::size_t at = 0;
    while (at < words.size()) {
        if (isBlank(words[at])) {
            ++at;
            continue;
        }
        std::size_t end = at;
        while (end < words.size() && !isBlank(words[end])) {
            ++end;
        }
        int value = end - at <= 2 ? hexValue(words[at]) : -1;
        if (value >= 0 && end - at == 2) {
            const int low = hexValue(words[at + 1]);
            value = low < 0 ? -1 : value * 16 + low;
        }
        if (value < 0) {
            out.resize(before);
            return false;
        }
        out.push_back(static_cast<std::uint8_t>(value));
        at = end;
    }
    return true;
}

} // namespace

std::vector<std::uint8_t> clipboardRows(std::span<const Row> rows) {
    std::size_t size = HEAD_SIZE;
    for (const Row& row : rows) {
        size += 1 + bytesOf(row).size;
    }
    std::vector<std::uint8_t> out(size);
    std::uint8_t* at = std::copy(HEAD.begin(), HEAD.end(), out.data());
    *at++ = VERSION;
    for (const Row& row : rows) {
        const RowBytes row_bytes = bytesOf(row);
        *at++ = static_cast<std::uint8_t>(row_bytes.size);
        at = std::copy_n(row_bytes.bytes.begin(), row_bytes.size, at);
    }
    return out;
}

std::optional<RowList> readClipboardRows(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < HEAD_SIZE || !std::equal(HEAD.begin(), HEAD.end(), bytes.begin()) ||
        bytes[HEAD.size()] != VERSION) {
        return std::nullopt;
    }
    const auto written = bytes.subspan(HEAD_SIZE);
    RowList rows;
    // The most rows a rows part of that size holds (a marker takes two bytes, a message three
    // or four), in huge pages where the system gives them, as the reader's.
    rows.reserve(written.size() / 2);
    adviseHugePages(rows.data(), rows.capacity() * sizeof(Row));
    // A title takes some six times the bytes its row takes here: the writer's first block is
    // sized to them all (up to a huge page) rather than grown from a short file's.
    TitleWriter titles(written.size() * 6);
    for (std::size_t at = 0; at < written.size();) {
        const std::size_t size = written[at];
        if (size < 1 || size > 3 || written.size() - at - 1 < size ||
            !isWrittenRow(written.subspan(at + 1, size))) {
            return std::nullopt;
        }
        const auto row = written.subspan(at + 1, size);
        at += 1 + size;
        if (size == 1) {
            rows.emplace_back(*markerOf(row[0]));
        } else {
            // Titled by the reader's own call, as reading the bytes from a file titles them.
            rows.emplace_back(parseMidiMessage(row, titles));
        }
    }
    return rows;
}

std::string clipboardText(std::span<const Row> rows) {
    // Sized first and written through a pointer: a hundred thousand rows make megabytes.
    std::size_t size = 0;
    for (const Row& row : rows) {
        size += displayText(row).size() + 1 + 3 * bytesOf(row).size;
    }
    std::string text(size, '\0');
    char* out = text.data();
    for (const Row& row : rows) {
        const std::string_view shown = displayText(row);
        out = std::copy(shown.begin(), shown.end(), out);
        *out++ = '\t';
        const RowBytes row_bytes = bytesOf(row);
        for (std::size_t at = 0; at < row_bytes.size; ++at) {
            const std::size_t byte = row_bytes.bytes[at];
            *out++ = HEX_DIGITS[byte >> 4];
            *out++ = HEX_DIGITS[byte & 0x0F];
            *out++ = at + 1 < row_bytes.size ? ' ' : '\n';
        }
    }
    return text;
}

std::variant<RowList, UnreadableLine> readClipboardText(std::string_view text) {
    std::vector<std::uint8_t> bytes;
    // A byte takes two characters at least, its digit and a blank or a line's end.
    bytes.reserve(text.size() / 2 + 1);
    std::size_t number = 0;
    for (std::size_t start = 0; start <= text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trimmed(text.substr(start, end - start));
        ++number;
        if (!line.empty() && !appendHexBytes(line, bytes)) {
            const std::size_t tab = line.rfind('\t');
            if (tab == std::string_view::npos || !appendHexBytes(line.substr(tab + 1), bytes)) {
                return UnreadableLine{number, std::string(line)};
            }
        }
        start = end + 1;
    }
    return parseMidiData(bytes);
}

} // namespace midi
