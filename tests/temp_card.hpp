#pragma once

#include "core/files.hpp"
#include "core/paths.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

// A number of its own for each card, so that two runs of the same test at once never share one.
// Appended rather than written "_" + number: GCC 12 at -O3 takes a one-character literal put
// before a string for a copy that overlaps or overflows, and warns (GCC bug 105329, false
// -Wrestrict and -Wstringop-overflow inside std::string).
inline std::string cardNumber() {
    std::string number = "_";
    number += std::to_string(std::random_device{}());
    return number;
}

// A small folder tree in a fresh temporary folder, removed again by the destructor. A second one
// in the same test takes a name of its own.
class TempCard {
public:
    explicit TempCard(const std::string& suffix = "") {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        std::string name =
            std::string("card_") + test->test_suite_name() + "_" + test->name() + suffix;
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        name += cardNumber();
        root_ = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_);
    }
    ~TempCard() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempCard(const TempCard&) = delete;
    TempCard& operator=(const TempCard&) = delete;

    // Path texts as the editor holds them: the system's bytes on POSIX, UTF-8 on Windows.
    std::string root() const { return core::textFromPath(root_); }
    // Joined as the tree's keys are, with the system's separator: "Songs/a.srq" is
    // "<root>\\Songs\\a.srq" on Windows.
    std::string path(const std::string& relative) const { return core::textFromPath(at(relative)); }
    // The same texts as the tree's keys of those entries.
    core::TreeKey rootKey() const { return core::TreeKey(root()); }
    core::TreeKey key(const std::string& relative) const { return core::TreeKey(path(relative)); }
    // A new entry's path as a command forms it: its folder's key, "/" and its name, where the
    // tree's key has the system's separator.
    std::string formed(const std::string& relative) const {
        const core::TreeKey entry = key(relative);
        return core::joinPath(core::containingFolder(entry), core::baseName(entry)).text();
    }

    std::string folder(const std::string& relative) const {
        std::filesystem::create_directories(at(relative));
        return path(relative);
    }
    std::string file(const std::string& relative,
                     const std::vector<std::uint8_t>& bytes = {}) const {
        std::filesystem::create_directories(at(relative).parent_path());
        std::ofstream(at(relative), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return path(relative);
    }
    std::vector<std::uint8_t> bytes(const std::string& relative) const {
        std::ifstream in(at(relative), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Names in one folder, in the order the file system lists them.
    std::vector<std::string> listing(const std::string& relative = "") const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(at(relative))) {
            names.push_back(core::textFromPath(entry.path().filename()));
        }
        return names;
    }

private:
    std::filesystem::path at(const std::string& relative) const {
        return root_ / core::pathFromText(relative).make_preferred();
    }

    std::filesystem::path root_;
};
