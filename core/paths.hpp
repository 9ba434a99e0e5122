#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace core {

// A path as text of one kind. The two kinds below read alike and differ on Windows, where the
// system joins with "\" and the commands with "/": a key of one kind never finds a node or
// names an entry as the other would, so each is its own type, made from text only on purpose.
// Both read as text wherever any path will do (the file system, a console line, a popup).
template <class Kind> class PathOf {
public:
    PathOf() = default;
    explicit PathOf(std::string text) : text_(std::move(text)) {}
    explicit PathOf(std::string_view text) : text_(text) {}
    explicit PathOf(const char* text) : text_(text) {}
    // The other kind is turned into this one by the functions below, never by its text.
    template <class Other> explicit PathOf(const PathOf<Other>&) = delete;

    const std::string& text() const noexcept { return text_; }
    operator std::string_view() const noexcept { return text_; }
    bool empty() const noexcept { return text_.empty(); }

    friend bool operator==(const PathOf&, const PathOf&) = default;
    friend auto operator<=>(const PathOf&, const PathOf&) = default;
    friend std::ostream& operator<<(std::ostream& out, const PathOf& path) {
        return out << path.text_;
    }
    friend std::string operator+(const PathOf& path, std::string_view more) {
        std::string text = path.text_;
        text += more;
        return text;
    }
    friend std::string operator+(std::string_view before, const PathOf& path) {
        std::string text(before);
        text += path.text_;
        return text;
    }

private:
    std::string text_;
};

// What the tree's data is keyed by: an entry's full path as the fill lists it, joined with the
// system's separator; the root folder the tree shows is one too, the start of every other.
using TreeKey = PathOf<struct TreeKeyKind>;
// A path a command forms for a new or destination entry: a folder, "/", a name, whatever the
// platform. It names the entry to the file system and to the user; the tree finds the entry by
// childKey once the tree is read again.
using PathText = PathOf<struct PathTextKind>;

// The extension of the command files, the files the row list is read from and saved to.
inline constexpr std::string_view COMMAND_EXTENSION = ".srq";

// 'A' to 'Z' as 'a' to 'z' and every other byte as it is, whatever the locale: the letters FAT
// and exFAT fold in a card's names, and those the row search folds.
constexpr char asciiLower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
std::string asciiLower(std::string_view text);
bool equalIgnoringAsciiCase(std::string_view first, std::string_view second);
// Whether text stands anywhere in line, ASCII letters of either case alike: the row searches'.
bool containsIgnoringAsciiCase(std::string_view line, std::string_view text);

// The last component of a path: the text after its last separator.
std::string_view baseName(std::string_view path);

// The path without its last separator and last component.
std::string_view containingFolder(std::string_view path);

// From the last "." to the end, the "." included; points at the very start of a name begin no
// extension, so ".srq" alone and "..srq" have none.
std::string_view extensionOf(std::string_view name);

// A new path as the commands form it: folder, "/", name, whatever the platform.
PathText joinPath(std::string_view folder, std::string_view name);

// The key of the entry called name in the folder keyed folder, joined as the system joins.
TreeKey childKey(const TreeKey& folder, std::string_view name);

} // namespace core
