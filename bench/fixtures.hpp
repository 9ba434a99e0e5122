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

// A format 1 Standard MIDI File of exactly `messages` channel messages spread over `tracks`
// tracks after a conductor track, each track its own channel: runs of notes under running
// status, controllers, program changes and pitch bends, many at the same time as another
// track's, with now and then a text meta event or a sysex event that ends running status.
// Seeded, so that every run and every tool sees the same bytes.
std::vector<std::uint8_t> makeMidiFileBytes(std::size_t messages, std::size_t tracks = 8,
                                            std::uint32_t seed = 6789);

// How many folders each level of a card holds under each folder of the level above.
using FolderFans = std::vector<int>;
// The 10,000-entry card: 1,310 folders four deep (10, then 5, 5 and 4 below each), and files.
inline const FolderFans LARGE_CARD_FANS{10, 5, 5, 4};
// A 1,000-file card as a person keeps one: 88 folders four deep (4, then 3, 2 and 2).
inline const FolderFans SMALL_CARD_FANS{4, 3, 2, 2};

// A card under root, which is emptied first: folders as the fans say, and `files` files (mixed
// kinds, a few hidden) scattered over them.
void makeCard(const std::string& root, const FolderFans& fans, std::size_t files,
              std::uint32_t seed = 54321);

void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes);

} // namespace bench
