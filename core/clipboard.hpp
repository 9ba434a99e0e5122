#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace core {

// The system clipboard, shared with every program: handlers reach it through core::Context, so
// that tests put and get without the window system. It holds rows in this program's own form
// (midi::clipboardRows), put there by this editor or another one running beside it, and text in
// UTF-8; either, both or neither. Another program's copy is text alone.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    // Replaces all the clipboard holds by rows in the own form and the same rows as text.
    virtual void put(std::vector<std::uint8_t> rows, std::string text) = 0;
    // What the clipboard holds now, put there by whichever program copied last. Asked apart:
    // the text of a hundred thousand rows is megabytes that a paste of the own form never reads.
    virtual std::optional<std::vector<std::uint8_t>> rows() const = 0;
    virtual std::optional<std::string> text() const = 0;
};

} // namespace core
