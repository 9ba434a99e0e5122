#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// A command file of exactly `messages` messages: runs of notes under running status,
// controllers, program changes, pitch bends and clocks, drawn from a seeded generator so that
// every run and every tool sees the same bytes.
std::vector<std::uint8_t> makeCommandBytes(std::size_t messages, std::uint32_t seed = 12345);

// A card of `entries` folders and files (folders four deep, mixed file kinds, a few hidden
// files) under root, which is emptied first.
void makeCard(const std::string& root, std::size_t entries, std::uint32_t seed = 54321);

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace bench
