#include "bench/fixtures.hpp"

#include <filesystem>
#include <fstream>
#include <random>

namespace bench {
namespace fs = std::filesystem;

std::vector<std::uint8_t> makeCommandBytes(std::size_t messages, std::uint32_t seed) {
    std::mt19937 random(seed);
    auto below = [&random](unsigned n) { return static_cast<std::uint8_t>(random() % n); };
    std::vector<std::uint8_t> bytes;
    bytes.reserve(messages * 3);
    std::size_t made = 0;
    int running = -1; // the status byte in force, or none
    while (made < messages) {
        const unsigned kind = below(100);
        const auto channel = below(16);
        if (kind < 55) {
            // A run of notes: only the first carries its status byte.
            const auto status = static_cast<std::uint8_t>(0x90 + channel);
            if (running != status) {
                bytes.push_back(status);
                running = status;
            }
            bytes.push_back(below(128));
            bytes.push_back(below(128));
        } else if (kind < 70) {
            bytes.insert(bytes.end(),
                         {static_cast<std::uint8_t>(0xB0 + channel), below(128), below(128)});
            running = 0xB0 + channel;
        } else if (kind < 78) {
            bytes.insert(bytes.end(), {static_cast<std::uint8_t>(0xC0 + channel), below(128)});
            running = 0xC0 + channel;
        } else if (kind < 88) {
            bytes.insert(bytes.end(),
                         {static_cast<std::uint8_t>(0xE0 + channel), below(128), below(128)});
            running = 0xE0 + channel;
        } else if (kind < 93) {
            bytes.insert(bytes.end(),
                         {static_cast<std::uint8_t>(0x80 + channel), below(128), below(128)});
            running = 0x80 + channel;
        } else {
            bytes.push_back(0xF8); // clock: leaves running status as it is
        }
        ++made;
    }
    return bytes;
}

void makeCard(const std::string& root, const FolderFans& fans, std::size_t files,
              std::uint32_t seed) {
    std::mt19937 random(seed);
    fs::remove_all(root);
    fs::create_directories(root);
    std::vector<fs::path> folders;
    std::vector<fs::path> level{fs::path(root)};
    for (const int fan : fans) {
        std::vector<fs::path> next;
        for (const auto& parent : level) {
            for (int i = 0; i < fan; ++i) {
                next.push_back(parent / ("folder" + std::to_string(i)));
                fs::create_directory(next.back());
            }
        }
        folders.insert(folders.end(), next.begin(), next.end());
        level = std::move(next);
    }
    static constexpr const char* KINDS[] = {".srq", ".srq", ".srq", ".syx", ".txt", ""};
    const std::vector<std::uint8_t> content = makeCommandBytes(16, seed);
    for (std::size_t made = 0; made < files; ++made) {
        const fs::path& folder = folders[random() % folders.size()];
        const auto kind = random() % 40;
        std::string name = kind == 0 ? ".hidden" : "file";
        name += std::to_string(made) + KINDS[random() % std::size(KINDS)];
        writeBytes((folder / name).string(), content);
    }
}

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace bench
