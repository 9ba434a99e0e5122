/*
 * Builds benchmark input in memory, as a bare MIDI command stream or as a Standard MIDI File, and
 * lays out a folder tree of small files on disk. Each generator seeds its own std::mt19937 and
 * reduces its output with a plain modulo, so a seed gives the same bytes with any standard
 * library. The order of the draws is therefore part of the result: adding, dropping or moving one
 * changes everything after it. The MIDI file is assembled from chunks, each track being finished
 * first because its length precedes it.
 */
#include "bench/fixtures.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

namespace bench {
namespace fs = std::filesystem;

std::vector<std::uint8_t> makeCommandBytes(std::size_t messages, std::uint32_t seed) {
    std::mt19937 random(seed);
    // The result is a byte, so n may be at most 256.
    auto below = [&random](unsigned n) { return static_cast<std::uint8_t>(random() % n); };
    std::vector<std::uint8_t> bytes;
    // Three bytes is the longest message made here, so the vector never has to grow.
    bytes.reserve(messages * 3);
    std::size_t made = 0;
    // An int, so that -1 can differ from every status byte and the first note always writes its
    // own.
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
            // Draws inside braces are evaluated left to right, which keeps the byte order fixed.
            bytes.insert(bytes.end(),
                         {static_cast<std::uint8_t>(0xB0 + channel), below(128), below(128)});
            // Recorded so that a following note sees a different status and writes its own.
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

namespace {

// Splits the value into 7-bit groups, lowest first, then writes them highest first with the top
// bit set on all but the last. 240 gives the groups 0x70 and 0x01, written as 0x81 0x70. Zero
// still yields one byte, and four groups hold values up to 0x0FFFFFFF.
void putVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t groups[4] = {};
    int count = 0;
    do {
        groups[count++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && count < 4);
    while (count-- > 0) {
        out.push_back(static_cast<std::uint8_t>(groups[count] | (count > 0 ? 0x80 : 0)));
    }
}

// The id must supply four characters. The length is written big-endian and counts the body alone,
// not the eight bytes before it.
void putChunk(std::vector<std::uint8_t>& out, const char* id,
              const std::vector<std::uint8_t>& body) {
    out.insert(out.end(), id, id + 4);
    const auto length = static_cast<std::uint32_t>(body.size());
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(length >> shift));
    }
    out.insert(out.end(), body.begin(), body.end());
}

// A meta event at delta time 0: 0xFF, the type, the text's length, the text.
void putText(std::vector<std::uint8_t>& track, std::uint8_t type, const std::string& text) {
    track.insert(track.end(), {0x00, 0xFF, type});
    putVariableLength(track, static_cast<std::uint32_t>(text.size()));
    track.insert(track.end(), text.begin(), text.end());
}

constexpr std::uint8_t END_OF_TRACK[] = {0x00, 0xFF, 0x2F, 0x00};

// The generator comes by reference, so each track continues the sequence where the one before it
// stopped.
std::vector<std::uint8_t> channelTrack(std::size_t messages, std::uint8_t channel,
                                       std::mt19937& random) {
    auto below = [&random](unsigned n) { return static_cast<std::uint8_t>(random() % n); };
    // Repeats act as weights: four of the twelve entries are 0, so about a third of the messages
    // share the previous one's time.
    static constexpr std::uint32_t DELTAS[] = {0, 0, 0, 0, 12, 24, 24, 48, 60, 96, 120, 240};
    std::vector<std::uint8_t> track;
    track.reserve(messages * 4);
    putText(track, 0x03, "track " + std::to_string(channel));
    int running = -1;
    for (std::size_t made = 0; made < messages; ++made) {
        // First true at the 5,000th message, so shorter tracks get no such event. These extras do
        // not count towards the messages.
        if (made % 5000 == 4999) {
            // A marker, or a sysex message, between two messages: running status ends there.
            if (below(2) == 0) {
                putText(track, 0x06, "bar " + std::to_string(made));
            } else {
                // Delta 0, 0xF0, then a length of 5 that includes the closing 0xF7.
                track.insert(track.end(), {0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
            }
            running = -1;
        }
        putVariableLength(track, DELTAS[below(std::size(DELTAS))]);
        const unsigned kind = below(100);
        std::uint8_t status = 0x90;
        if (kind < 70) {
            status = 0x90; // notes on and off, the off ones as velocity 0
        } else if (kind < 85) {
            status = 0xB0;
        } else if (kind < 90) {
            status = 0xC0;
        } else {
            status = 0xE0;
        }
        status = static_cast<std::uint8_t>(status + channel);
        if (status != running) {
            track.push_back(status);
            running = status;
        }
        track.push_back(below(128));
        // A program change carries one data byte, the other kinds two.
        if ((status & 0xF0) != 0xC0) {
            track.push_back(below(128));
        }
    }
    track.insert(track.end(), std::begin(END_OF_TRACK), std::end(END_OF_TRACK));
    return track;
}

} // namespace

std::vector<std::uint8_t> makeMidiFileBytes(std::size_t messages, std::size_t tracks,
                                            std::uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> file;
    file.reserve(messages * 4 + 1024);
    const auto track_chunks = static_cast<std::uint16_t>(tracks + 1);
    // Format 1, the chunk count with the conductor included, and 0x01E0 = 480 ticks per quarter
    // note.
    putChunk(file, "MThd",
             {0, 1, static_cast<std::uint8_t>(track_chunks >> 8),
              static_cast<std::uint8_t>(track_chunks), 0x01, 0xE0});
    std::vector<std::uint8_t> conductor;
    putText(conductor, 0x03, "conductor");
    // Set tempo: 0x07A120 is 500,000 microseconds per quarter note, or 120 beats a minute.
    conductor.insert(conductor.end(), {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    conductor.insert(conductor.end(), std::begin(END_OF_TRACK), std::end(END_OF_TRACK));
    putChunk(file, "MTrk", conductor);
    for (std::size_t track = 0; track < tracks; ++track) {
        // The first tracks take one message more where the count does not divide evenly.
        const std::size_t share = messages / tracks + (track < messages % tracks ? 1 : 0);
        // The channel wraps after 16 tracks, since a larger one would spill into the status byte's
        // high bits.
        putChunk(file, "MTrk", channelTrack(share, static_cast<std::uint8_t>(track % 16), random));
    }
    return file;
}

// Deletes whatever root held before. The fans must yield at least one folder if files are wanted,
// as each file picks its folder by a modulo of their number.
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
        // Copied before the move below empties next. Root itself is never added, so no file lies
        // directly in it.
        folders.insert(folders.end(), next.begin(), next.end());
        level = std::move(next);
    }
    static constexpr const char* KINDS[] = {".srq", ".srq", ".srq", ".syx", ".txt", ""};
    const std::vector<std::uint8_t> content = makeCommandBytes(16, seed);
    for (std::size_t made = 0; made < files; ++made) {
        const fs::path& folder = folders[random() % folders.size()];
        const auto kind = random() % 40;
        // About one file in forty gets a leading dot; the running number keeps names unique, as in
        // ".hidden12.syx".
        std::string name = kind == 0 ? ".hidden" : "file";
        name += std::to_string(made) + KINDS[random() % std::size(KINDS)];
        writeBytes((folder / name).string(), content);
    }
}

// Replaces an existing file; binary mode stops line-ending translation from altering 0x0A bytes.
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace bench
