/*
 * Compares, splits and joins paths and names as plain text, byte by byte. The splitting functions
 * return views into the text they are given, so that text must outlive the result; the joining
 * ones build new strings.
 */
#include "core/paths.hpp"

#include "core/files.hpp"

#include <algorithm>

namespace core {
namespace {

constexpr std::string_view SEPARATORS =
#ifdef _WIN32
    "/\\";
#else
    "/";
#endif

} // namespace

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), [](char c) { return asciiLower(c); });
    return lower;
}

bool equalIgnoringAsciiCase(std::string_view first, std::string_view second) {
    const auto lower = [](char c) { return asciiLower(c); };
    return std::ranges::equal(first, second, {}, lower, lower);
}

bool containsIgnoringAsciiCase(std::string_view line, std::string_view text) {
    // For an empty text the search returns the line's beginning, which in an empty line is also
    // its end; the last test makes that a match too.
    return std::search(line.begin(), line.end(), text.begin(), text.end(),
                       [](char a, char b) { return asciiLower(a) == asciiLower(b); }) !=
               line.end() ||
           text.empty();
}

std::string_view baseName(std::string_view path) {
    const auto separator = path.find_last_of(SEPARATORS);
    return separator == std::string_view::npos ? path : path.substr(separator + 1);
}

std::string_view containingFolder(std::string_view path) {
    const auto separator = path.find_last_of(SEPARATORS);
    return separator == std::string_view::npos ? std::string_view{} : path.substr(0, separator);
}

std::string_view extensionOf(std::string_view name) {
    const auto first_other = name.find_first_not_of('.');
    const auto point = name.rfind('.');
    // A name is left without an extension when its last point belongs to the leading ones: "..srq"
    // has its last point at 1 and its first other character at 2. "a.b.srq" gives ".srq".
    if (point == std::string_view::npos || first_other == std::string_view::npos ||
        point < first_other) {
        return {};
    }
    return name.substr(point);
}

PathText joinPath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '/';
    path += name;
    return PathText(std::move(path));
}

TreeKey childKey(const TreeKey& folder, std::string_view name) {
#ifdef _WIN32
    return TreeKey(textFromPath(pathFromText(folder) / pathFromText(name)));
#else
    // What path's operator/ gives for a plain name, without building two paths per entry.
    std::string path(folder.text());
    // A root folder already ends in its separator: "/" and "a" give "/a", not "//a", and an empty
    // folder gives "a" alone.
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    path += name;
    return TreeKey(std::move(path));
#endif
}

} // namespace core
