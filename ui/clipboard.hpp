#pragma once

#include "core/clipboard.hpp"

namespace ui {

// The type this program gives its own form of rows on the system clipboard; other programs see
// the same rows as plain text beside it.
inline constexpr char ROWS_MIME_TYPE[] = "application/x-sorvane-rows";

// The system clipboard through Qt, shared with every program on the desktop and with other
// editors running beside this one.
class QtClipboard final : public core::Clipboard {
public:
    void put(std::vector<std::uint8_t> rows, std::string text) override;
    std::optional<std::vector<std::uint8_t>> rows() const override;
    std::optional<std::string> text() const override;
};

} // namespace ui
