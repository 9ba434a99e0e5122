#pragma once

#include "core/files.hpp"
#include "core/paths.hpp"
#include "core/tree_data.hpp"
#include "midi/rows.hpp"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

// Rows looked for in every command file under a folder of the card, and the files themselves.
namespace core {

// What kind of row a search asks for: any, one of the seven channel commands, or one marker.
enum class RowKind : std::uint8_t {
    Any,
    NoteOff,
    NoteOn,
    PolyAftertouch,
    ControlChange,
    ProgramChange,
    ChannelPressure,
    PitchBend,
    Clock,
    Start,
    Continue,
    Stop,
    SongPosition,
};

// The kinds in the order a chooser lists them, and each one's name there ("Any", "Note Off",
// ..., "Pitch Bend", "Clock", ..., "SPP").
std::span<const RowKind> rowKinds();
std::string_view rowKindName(RowKind kind);

// Both ends included.
struct ValueRange {
    int low = 0;
    int high = 127;
    friend bool operator==(const ValueRange&, const ValueRange&) = default;
};

// The rows a search looks for. A text, when there is one, is all that is asked: the row's text
// in the list contains it, ASCII letters of either case alike. Otherwise every condition given
// must hold; one that a row has nothing for (a channel, number or value of a marker; a value of
// Program Change or Channel Pressure; a number of Pitch Bend) does not.
struct CardQuery {
    RowKind kind = RowKind::Any;
    std::optional<int> channel; // 0..15, as the status byte holds it
    // The first data byte: the note, controller, program or pressure.
    std::optional<ValueRange> number;
    // The second data byte: velocity, controller value or aftertouch; Pitch Bend's bend,
    // 0..16383.
    std::optional<ValueRange> value;
    std::string text;
    friend bool operator==(const CardQuery&, const CardQuery&) = default;
};

bool rowMatches(const midi::Row& row, const CardQuery& query);

// The command files under folder in the tree (folder included, at any depth), in the tree's
// order: the files whose name ends in COMMAND_EXTENSION, as a selection that loads rows.
std::vector<TreeKey> commandFilesUnder(const TreeData& tree, const TreeKey& folder);

// The key's path below root, with "/" between names whatever the platform: "Songs/verse.srq".
std::string pathBelow(const TreeKey& root, const TreeKey& key);

// A folder as the card's dialogs name it: its path below root, or the root's own name for the
// root itself.
std::string folderBelow(const TreeKey& root, const TreeKey& folder);

// One row found: its file, its position in the file's rows (from 0) and its text in the list.
struct CardHit {
    TreeKey file;
    std::size_t row = 0;
    std::string title;
    friend bool operator==(const CardHit&, const CardHit&) = default;
};

// How far work over a card's files is: read by the window while another thread works.
struct CardProgress {
    std::atomic<std::size_t> files_done{0};
    std::atomic<std::size_t> files_total{0};
};

struct CardSearchSummary {
    std::size_t files_searched = 0; // read and looked through
    std::size_t files_with_hits = 0;
    std::size_t rows = 0; // hits in all
    // Files that could not be read, entries that are not regular files among them, each with
    // why; never opened in a way that can block.
    std::vector<FileError> skipped;
    bool stopped = false;
};

// "37 rows" and "1 row": the count and the word, made plural past one.
std::string countedText(std::size_t count, std::string_view one);

// "Found 37 rows in 12 files" ("1 row", "1 file" for one).
std::string foundText(const CardSearchSummary& summary);

// Looks through the files in order, handing each hit to on_hit as it is found, in file and row
// order. Stops between files once stop is requested.
CardSearchSummary searchFiles(std::span<const TreeKey> files, const CardQuery& query,
                              const std::function<void(CardHit)>& on_hit, CardProgress& progress,
                              std::stop_token stop);

// searchFiles on a thread of its own from construction; the window takes the hits as they come.
// Destroying it stops the search and waits for the thread.
class CardSearch {
public:
    CardSearch(std::vector<TreeKey> files, CardQuery query);
    ~CardSearch();
    CardSearch(const CardSearch&) = delete;
    CardSearch& operator=(const CardSearch&) = delete;

    // Asks the thread to stop after the file under way.
    void cancel();
    bool over() const;
    const CardProgress& progress() const;
    // The hits found so far from the one numbered `from` (from 0) on.
    std::vector<CardHit> hitsFrom(std::size_t from) const;
    // What the search came to, once over() holds.
    CardSearchSummary summary() const;

private:
    struct Shared;
    std::unique_ptr<Shared> shared_;
};

} // namespace core
