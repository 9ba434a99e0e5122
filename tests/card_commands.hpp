#pragma once

#include "core/durable_files.hpp"
#include "scripted_popups.hpp"
#include "temp_card.hpp"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// What the tests of the file commands share: naming the paths the commands show, and reading
// back what the card holds.

// "{key:Songs/a.srq}" becomes the tree's key of that entry, joined with the system's separator;
// a path that a command forms is its folder's key, "/" and the name, as in "{key:Songs}/b.srq".
inline std::string expandKeys(const TempCard& card, std::string text) {
    constexpr std::string_view OPENING = "{key:";
    for (auto at = text.find(OPENING); at != std::string::npos; at = text.find(OPENING, at)) {
        const auto closing = text.find('}', at);
        const std::string key =
            card.path(text.substr(at + OPENING.size(), closing - at - OPENING.size()));
        text.replace(at, closing + 1 - at, key);
        at += key.size();
    }
    return text;
}

// Builds a card: "Songs/" is a folder, any other entry a file that holds its own path.
inline void makeEntries(const TempCard& card, const std::vector<std::string>& entries) {
    for (const auto& entry : entries) {
        if (entry.ends_with('/')) {
            card.folder(entry);
        } else {
            card.file(entry, std::vector<std::uint8_t>(entry.begin(), entry.end()));
        }
    }
}

inline std::vector<std::string> sorted(std::vector<std::string> lines) {
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Every entry on the card, hidden ones included: "Songs/" or "Songs/a.srq=<bytes>".
inline std::vector<std::string> cardSnapshot(const TempCard& card) {
    std::vector<std::string> lines;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(card.root())) {
        const std::string relative = entry.path().lexically_relative(card.root()).generic_string();
        if (entry.is_directory()) {
            lines.push_back(relative + "/");
        } else {
            const auto bytes = card.bytes(relative);
            lines.push_back(relative + "=" + std::string(bytes.begin(), bytes.end()));
        }
    }
    return sorted(lines);
}

// The messages the popups showed, one a line.
inline std::string messagesShown(const ScriptedPopups& popups) {
    std::string messages;
    for (const auto& call : popups.calls) {
        if (call.kind == "message") {
            messages += call.text + "\n";
        }
    }
    return messages;
}

// A file operation's error as its popup shows it; "" for none.
inline std::string errorText(const core::FileResult& error) {
    return error ? error->text() : "";
}
