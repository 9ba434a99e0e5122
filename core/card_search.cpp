/*
 * Tests MIDI rows against a query and runs that test over a list of files, on a background thread
 * in CardSearch. Its constructor starts the thread, which goes through searchFiles: one file is
 * parsed at a time, its rows are put to rowMatches, and hits go to a callback. That callback
 * appends to a list under a mutex, from which hitsFrom copies while the search still runs. The
 * summary is stored once at the end, before over() turns true.
 */
#include "core/card_search.hpp"

#include "core/files.hpp"

#include <algorithm>
#include <array>
#include <mutex>
#include <thread>
#include <utility>
#include <variant>

namespace core {
namespace {

struct KindInfo {
    RowKind kind;
    std::string_view name;
};

// rowKindName indexes this table by the enumerator's value, unchecked, so the entries must stand
// in the order of RowKind's values, one for each.
constexpr std::array KIND_INFO{
    KindInfo{RowKind::Any, "Any"},
    KindInfo{RowKind::NoteOff, "Note Off"},
    KindInfo{RowKind::NoteOn, "Note On"},
    KindInfo{RowKind::PolyAftertouch, "Poly Aftertouch"},
    KindInfo{RowKind::ControlChange, "Control Change"},
    KindInfo{RowKind::ProgramChange, "Program Change"},
    KindInfo{RowKind::ChannelPressure, "Channel Pressure"},
    KindInfo{RowKind::PitchBend, "Pitch Bend"},
    KindInfo{RowKind::Clock, "Clock"},
    KindInfo{RowKind::Start, "Start"},
    KindInfo{RowKind::Continue, "Continue"},
    KindInfo{RowKind::Stop, "Stop"},
    KindInfo{RowKind::SongPosition, "SPP"},
};

constexpr std::array KINDS = [] {
    std::array<RowKind, KIND_INFO.size()> kinds{};
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        kinds[i] = KIND_INFO[i].kind;
    }
    return kinds;
}();

RowKind kindOf(const midi::Row& row) {
    if (const auto* command = std::get_if<midi::CommandRow>(&row)) {
        switch (command->cmd) {
        case midi::NOTE_OFF:
            return RowKind::NoteOff;
        case midi::NOTE_ON:
            return RowKind::NoteOn;
        case midi::POLY_AFTERTOUCH:
            return RowKind::PolyAftertouch;
        case midi::CONTROL_CHANGE:
            return RowKind::ControlChange;
        case midi::PROGRAM_CHANGE:
            return RowKind::ProgramChange;
        case midi::CHANNEL_PRESSURE:
            return RowKind::ChannelPressure;
        // Any command not named above counts as Pitch Bend.
        default:
            return RowKind::PitchBend;
        }
    }
    switch (std::get<midi::MarkerRow>(row).marker) {
    case midi::Marker::Clock:
        return RowKind::Clock;
    case midi::Marker::Start:
        return RowKind::Start;
    case midi::Marker::Continue:
        return RowKind::Continue;
    case midi::Marker::Stop:
        return RowKind::Stop;
    case midi::Marker::SPP:
        break;
    }
    return RowKind::SongPosition;
}

// An unset range lets every value through; both ends of a set one are included.
bool within(const std::optional<ValueRange>& range, int value) {
    return !range || (range->low <= value && value <= range->high);
}

// Goes depth first: a subfolder's files are appended where the subfolder stands among its
// siblings, which keeps the tree's order.
void addCommandFiles(const TreeData& tree, std::size_t folder, std::vector<TreeKey>& files) {
    for (const std::size_t child : tree.node(folder).children) {
        const Node& node = tree.node(child);
        if (node.isDir()) {
            addCommandFiles(tree, child, files);
        } else if (extensionOf(node.text) == COMMAND_EXTENSION) {
            files.push_back(node.key);
        }
    }
}

} // namespace

std::span<const RowKind> rowKinds() {
    return KINDS;
}

std::string_view rowKindName(RowKind kind) {
    return KIND_INFO[static_cast<std::size_t>(kind)].name;
}

bool rowMatches(const midi::Row& row, const CardQuery& query) {
    // A text that is not empty decides alone: kind, channel, number and value are then ignored.
    if (!query.text.empty()) {
        return containsIgnoringAsciiCase(midi::displayText(row), query.text);
    }
    if (query.kind != RowKind::Any && kindOf(row) != query.kind) {
        return false;
    }
    const auto* command = std::get_if<midi::CommandRow>(&row);
    if (command == nullptr) {
        // A marker row has no channel or data bytes, so a query that asks for any of them cannot
        // match it.
        return !query.channel && !query.number && !query.value;
    }
    if (query.channel && *query.channel != command->channel) {
        return false;
    }
    const bool bend = command->cmd == midi::PITCH_BEND;
    // Both data bytes of a pitch bend make up its value, so it has no number and fails any query
    // for one.
    if (query.number && (bend || !within(query.number, command->data1))) {
        return false;
    }
    if (query.value) {
        if (midi::dataByteCount(command->cmd) < 2) {
            return false;
        }
        // data2 is the high seven bits of a bend: data1 0 and data2 64 give 64 * 128 + 0 = 8192.
        const int value = bend ? command->data2 * 128 + command->data1 : command->data2;
        return within(query.value, value);
    }
    return true;
}

std::vector<TreeKey> commandFilesUnder(const TreeData& tree, const TreeKey& folder) {
    std::vector<TreeKey> files;
    // The root folder the tree shows is no node of its own: the invisible one holds its top.
    const std::optional<std::size_t> start = tree.indexOf(folder);
    // A folder key that is not in the tree, or that names a file, falls back to node 0, so the
    // whole tree is gathered.
    addCommandFiles(tree, start && tree.node(*start).isDir() ? *start : 0, files);
    return files;
}

// With root "/card/syx", "/card/syx/a/b" gives "a/b". A root that itself ends in a separator, such
// as "/", has already taken it, hence the test of its last character. A key that is not below root
// comes back whole, its backslashes turned to slashes.
std::string pathBelow(const TreeKey& root, const TreeKey& key) {
    std::string_view text = key;
    const std::string_view top = root;
    const auto separator = [](char c) { return c == '/' || c == '\\'; };
    // "/card/syx2" begins with "/card/syx" and is no folder below it.
    if (text.starts_with(top) && text.size() > top.size() &&
        (separator(text[top.size()]) || (!top.empty() && separator(top.back())))) {
        text.remove_prefix(top.size());
        while (!text.empty() && separator(text.front())) {
            text.remove_prefix(1);
        }
    }
    std::string below(text);
    std::replace(below.begin(), below.end(), '\\', '/');
    return below;
}

std::string countedText(std::size_t count, std::string_view one) {
    return std::to_string(count) + ' ' + std::string(one) + (count == 1 ? "" : "s");
}

std::string foundText(const CardSearchSummary& summary) {
    return "Found " + countedText(summary.rows, "row") + " in " +
           countedText(summary.files_with_hits, "file");
}

// Calls on_hit on the calling thread, in the order of files and then of rows. Stop is looked at
// only between files, so a file once begun is searched to its end.
CardSearchSummary searchFiles(std::span<const TreeKey> files, const CardQuery& query,
                              const std::function<void(CardHit)>& on_hit, CardProgress& progress,
                              std::stop_token stop) {
    CardSearchSummary summary;
    progress.files_total = files.size();
    for (const TreeKey& file : files) {
        if (stop.stop_requested()) {
            summary.stopped = true;
            break;
        }
        // Only a regular file is opened: a named pipe would never answer.
        auto read = parseMidiFile(file);
        if (read.error) {
            summary.skipped.push_back(std::move(*read.error));
        } else {
            ++summary.files_searched;
            std::size_t hits = 0;
            for (std::size_t row = 0; row < read.rows.size(); ++row) {
                if (rowMatches(read.rows[row], query)) {
                    ++hits;
                    on_hit(CardHit{file, row, std::string(midi::displayText(read.rows[row]))});
                }
            }
            summary.rows += hits;
            summary.files_with_hits += hits > 0 ? 1 : 0;
        }
        // Files that could not be read count as done too, so files_done reaches files_total unless
        // the search is stopped.
        ++progress.files_done;
    }
    return summary;
}

struct CardSearch::Shared {
    CardProgress progress;
    mutable std::mutex mutex;
    std::vector<CardHit> hits;
    CardSearchSummary summary;
    std::atomic<bool> over{false};
    // Declared last so that it is destroyed first: the jthread's destructor joins while the
    // members the thread writes to still exist.
    std::jthread thread;
};

CardSearch::CardSearch(std::vector<TreeKey> files, CardQuery query)
    : shared_(std::make_unique<Shared>()) {
    // Set before files is moved into the thread's function, so that progress() has the total from
    // the start.
    shared_->progress.files_total = files.size();
    shared_->thread = std::jthread([shared = shared_.get(), files = std::move(files),
                                    query = std::move(query)](std::stop_token stop) {
        auto summary = searchFiles(
            files, query,
            [shared](CardHit hit) {
                const std::lock_guard lock(shared->mutex);
                shared->hits.push_back(std::move(hit));
            },
            shared->progress, std::move(stop));
        {
            const std::lock_guard lock(shared->mutex);
            shared->summary = std::move(summary);
        }
        // Set after the summary is stored: whoever sees over() true finds the final summary and
        // all the hits.
        shared->over = true;
    });
}

CardSearch::~CardSearch() {
    cancel();
    // The thread is joined as shared_ goes: it never outlives what it writes to.
}

// Only requests the stop and returns at once; over() turns true later, when the thread has
// finished its current file.
void CardSearch::cancel() {
    shared_->thread.request_stop();
}

bool CardSearch::over() const {
    return shared_->over;
}

const CardProgress& CardSearch::progress() const {
    return shared_->progress;
}

// The list only grows, so a caller that passes the number of hits it already holds gets just the
// new ones: with 5 stored, from 3 gives the last two, and from 5 none.
std::vector<CardHit> CardSearch::hitsFrom(std::size_t from) const {
    const std::lock_guard lock(shared_->mutex);
    if (from >= shared_->hits.size()) {
        return {};
    }
    return {shared_->hits.begin() + static_cast<std::ptrdiff_t>(from), shared_->hits.end()};
}

// Holds the default values until the thread has finished.
CardSearchSummary CardSearch::summary() const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->summary;
}

// pathBelow would give root itself back as its full path, so root is shown by its own name
// instead.
std::string folderBelow(const TreeKey& root, const TreeKey& folder) {
    return folder == root ? std::string(baseName(root)) : pathBelow(root, folder);
}

} // namespace core
