// Seeded random runs of the row and file commands through the real handlers, each step checked
// against a plain reference model. SOAK_SEED=<n> repeats a run; a failure is shrunk to the
// shortest failing sequence of steps, printed with the seed.
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "core/events.hpp"
#include "core/files.hpp"
#include "handler_harness.hpp"
#include "midi/reader.hpp"
#include "midi/transform.hpp"
#include "midi/writer.hpp"
#include "midi_test_support.hpp"
#include "ports/fake_ports.hpp"
#include "scripted_popups.hpp"
#include "temp_card.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

unsigned soakSeed() {
    const char* text = std::getenv("SOAK_SEED");
    return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20261217U;
}

// The steps taken so far, for the failure message.
class StepLog {
public:
    explicit StepLog(unsigned seed) : seed_(seed) {}
    void add(std::string step) { steps_.push_back(std::move(step)); }
    std::string failure() const {
        std::ostringstream out;
        out << "SOAK_SEED=" << seed_ << " failed at step " << steps_.size() << ": "
            << (steps_.empty() ? "" : steps_.back()) << "\nsteps before it:\n";
        // A shrunk sequence is printed whole; a long one by its last steps.
        const std::size_t first = steps_.size() > 40 ? steps_.size() - 12 : 0;
        for (std::size_t i = first; i + 1 < steps_.size(); ++i) {
            out << "  " << i + 1 << ": " << steps_[i] << '\n';
        }
        return out.str();
    }

private:
    unsigned seed_;
    std::vector<std::string> steps_;
};

// The random choices of one step, drawn up front from the seed. A run of any subset of the
// steps makes the same choices for each step it keeps, which is what lets a failing run shrink.
class StepDraws {
public:
    explicit StepDraws(std::mt19937& random) {
        for (auto& word : words_) {
            word = static_cast<std::uint32_t>(random());
        }
    }
    std::uint32_t next() { return words_[next_++ % words_.size()]; }

private:
    std::array<std::uint32_t, 16> words_{};
    std::size_t next_ = 0;
};

std::vector<StepDraws> makeSteps(unsigned seed, std::size_t count) {
    std::mt19937 random(seed);
    std::vector<StepDraws> steps;
    for (std::size_t i = 0; i < count; ++i) {
        steps.emplace_back(random);
    }
    return steps;
}

template <typename Int> Int pick(StepDraws& draws, Int low, Int high) {
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return static_cast<Int>(low + static_cast<Int>(draws.next() % span));
}

// A failed run: the step it failed at (counted from 0) and what went wrong.
struct SoakFailure {
    std::size_t step;
    std::string text;
};

// Removes steps, in ever smaller chunks, as long as the run still fails.
template <typename Run>
std::vector<StepDraws> shortestFailing(std::vector<StepDraws> steps, const Run& run) {
    if (const auto failure = run(steps)) {
        // Nothing after the failing step matters.
        steps.erase(steps.begin() + static_cast<std::ptrdiff_t>(failure->step + 1), steps.end());
    }
    for (std::size_t chunk = std::max<std::size_t>(steps.size() / 2, 1); chunk >= 1; chunk /= 2) {
        for (std::size_t start = 0; start < steps.size();) {
            auto candidate = steps;
            candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(start),
                            candidate.begin() +
                                static_cast<std::ptrdiff_t>(std::min(start + chunk, steps.size())));
            if (const auto failure = run(candidate)) {
                candidate.erase(candidate.begin() + static_cast<std::ptrdiff_t>(failure->step + 1),
                                candidate.end());
                steps = std::move(candidate);
            } else {
                start += chunk;
            }
        }
        if (chunk == 1) {
            break;
        }
    }
    return steps;
}

// Runs a soak; on failure reports the seed and the shortest failing sequence found.
template <typename Run> void soak(std::size_t count, const Run& run) {
    const unsigned seed = soakSeed();
    const auto steps = makeSteps(seed, count);
    if (!run(steps)) {
        return;
    }
    const auto shortest = shortestFailing(steps, run);
    const auto failure = run(shortest);
    ADD_FAILURE() << "SOAK_SEED=" << seed << ": shortest failing sequence, " << shortest.size()
                  << " steps:\n"
                  << (failure ? failure->text : std::string("(passes when run alone)"));
}

// ---- rows

// Row number answers, bad ones included; "{n}" becomes a number from 1 to the row count.
const char* const MOVE_ANSWERS[] = {
    "{n}", "{n}", "{n}", "0", "{n+1}", " 1", "1x", "", "-1", "0001", "99999999999999999999999"};

std::optional<std::size_t> referenceRowNumber(const std::string& answer, std::size_t count) {
    if (answer.empty() || answer.find_first_not_of("0123456789") != std::string::npos ||
        answer.size() > 18) {
        return std::nullopt;
    }
    const auto number = std::stoull(answer);
    if (number < 1 || number > count) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(number);
}

midi::CommandRow randomRow(StepDraws& random) {
    const int cmd = 128 + 16 * pick(random, 0, 6);
    const int data2 =
        cmd == midi::PROGRAM_CHANGE || cmd == midi::CHANNEL_PRESSURE ? 0 : pick(random, 0, 127);
    return midi::makeCommandRow("row " + std::to_string(pick(random, 0, 999)), cmd,
                                pick(random, 0, 127), data2, pick(random, 0, 15));
}

// What Transform Rows makes of one row, worked out on its bytes: the row read back from them
// when they change, the row itself when they stay; nothing when the transpose takes its note
// out of 0..127.
std::optional<midi::Row> referenceTransform(const midi::Row& row,
                                            const midi::RowTransform& transform) {
    const auto* command = std::get_if<midi::CommandRow>(&row);
    if (command == nullptr) {
        return row;
    }
    Bytes bytes = midi::encodeRows(std::span(&row, 1));
    const int kind = bytes[0] & 0xF0;
    if (transform.channel &&
        (!transform.channel->from || *transform.channel->from == (bytes[0] & 0x0F))) {
        bytes[0] = static_cast<std::uint8_t>(kind | transform.channel->to);
    }
    if (kind == 0x80 || kind == 0x90 || kind == 0xA0) {
        const int note = bytes[1] + transform.transpose;
        if (note < 0 || note > 127) {
            return std::nullopt;
        }
        bytes[1] = static_cast<std::uint8_t>(note);
    }
    const bool sounding = kind == 0x90 && bytes[2] > 0;
    if (kind == 0x80 || sounding) {
        int velocity = bytes[2];
        if (const auto* set = std::get_if<midi::SetVelocity>(&transform.velocity)) {
            velocity = set->value;
        } else if (const auto* scale = std::get_if<midi::ScaleVelocity>(&transform.velocity)) {
            velocity = (velocity * scale->percent + 50) / 100;
        }
        bytes[2] = static_cast<std::uint8_t>(std::clamp(velocity, sounding ? 1 : 0, 127));
    }
    if (bytes == midi::encodeRows(std::span(&row, 1))) {
        return row;
    }
    return midi::parseMidiData(bytes).front();
}

midi::RowTransform randomTransform(StepDraws& random) {
    midi::RowTransform transform;
    if (pick(random, 0, 1) == 0) {
        const int from = pick(random, -1, 15);
        transform.channel =
            midi::ChannelMove{from < 0 ? std::nullopt : std::optional(from), pick(random, 0, 15)};
    }
    const int transpose_kind = pick(random, 0, 3);
    transform.transpose = transpose_kind == 0   ? 0
                          : transpose_kind == 3 ? pick(random, -127, 127)
                                                : pick(random, -12, 12);
    const int velocity_kind = pick(random, 0, 2);
    if (velocity_kind == 1) {
        transform.velocity = midi::SetVelocity{pick(random, 0, 127)};
    } else if (velocity_kind == 2) {
        transform.velocity = midi::ScaleVelocity{pick(random, 0, midi::VELOCITY_PERCENT_LIMIT)};
    }
    return transform;
}

// Rows without titles, which a save and re-read do not keep.
std::vector<std::string> content(const midi::RowList& rows) {
    std::vector<std::string> lines;
    for (const auto& row : rows) {
        const auto bytes = midi::encodeRows(std::span(&row, 1));
        lines.emplace_back(bytes.begin(), bytes.end());
    }
    return lines;
}

std::optional<SoakFailure> runRowSoak(const std::vector<StepDraws>& steps) {
    StepLog log(soakSeed());
    TempCard card;
    const std::string path = card.file("song.srq");
    core::EditorState state;
    state.STARTING_PATH = card.rootKey();
    state.selected_type = {"file"};
    state.selected_path = core::TreeKey(path);
    ScriptedPopups popups;
    RecordingViews views;
    std::ostringstream console;
    ports::FakePorts fake;
    fake.inputs = {"in"};
    state.midi.chosen.input = "in";
    core::Context context{state, popups, views, console, &fake};

    // Start with a few rows, markers among them.
    const Bytes start = {0x90, 60, 100, 0xF8, 0xB3, 7, 90, 0xFA, 0xC1, 5};
    state.listbox_data = midi::parseMidiData(start);
    state.rows_file_path = state.selected_path;
    midi::RowList reference = state.listbox_data;
    const midi::RowList as_read = reference;

    for (std::size_t step = 0; step < steps.size(); ++step) {
        StepDraws random = steps[step];
        const std::size_t count = reference.size();
        core::Event event;
        const int selection_kind = pick(random, 0, 9);
        if (selection_kind >= 2 && count > 0) {
            event.list_selection.push_back(pick<std::size_t>(random, 0, count - 1));
            if (selection_kind == 9) {
                event.list_selection.push_back(pick<std::size_t>(random, 0, count - 1));
            }
        } else if (selection_kind == 1) {
            event.list_selection.push_back(count + pick<std::size_t>(random, 0, 2));
        }
        std::optional<std::size_t> selected;
        if (!event.list_selection.empty()) {
            const auto first =
                *std::min_element(event.list_selection.begin(), event.list_selection.end());
            if (first < count) {
                selected = first;
            }
        }
        // Deletes outweigh the rest once the list is long, so it stays small enough to read.
        int op = pick(random, 0, 7);
        if (count > 60 && pick(random, 0, 1) == 0) {
            op = 3;
        }
        std::string step_text;
        std::size_t expected_popups = 1;
        std::function<void()> meanwhile; // what arrives once the command has run
        switch (op) {
        case 0: {
            event.key = "_NewRow_";
            std::optional<midi::CommandRow> row;
            if (pick(random, 0, 4) != 0) {
                row = randomRow(random);
                reference.emplace_back(*row);
            }
            popups.edited.push_back(row);
            step_text = row ? "new row " + describe(*row) : "new row cancelled";
            break;
        }
        case 1: {
            event.key = "_MoveRow_";
            std::string answer = MOVE_ANSWERS[pick<std::size_t>(random, 0, 10)];
            if (answer == "{n}") {
                answer = std::to_string(count == 0 ? 1 : pick<std::size_t>(random, 1, count));
            } else if (answer == "{n+1}") {
                answer = std::to_string(count + 1);
            }
            const bool cancelled = pick(random, 0, 9) == 0;
            step_text = "move row with answer '" + answer + (cancelled ? "' cancelled" : "'");
            if (selected) {
                popups.answers.push_back(cancelled ? std::nullopt : std::optional(answer));
                const auto target = cancelled ? std::nullopt : referenceRowNumber(answer, count);
                if (target) {
                    midi::Row moving = reference[*selected];
                    reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(*selected));
                    reference.insert(reference.begin() + static_cast<std::ptrdiff_t>(*target - 1),
                                     std::move(moving));
                }
            }
            break;
        }
        case 2:
        case 3: {
            event.key = op == 2 ? "_CopyRow_" : "_DeleteRow_";
            const int kind = pick(random, 0, 3);
            const std::optional<std::string> answer =
                kind == 0 ? std::nullopt : std::optional<std::string>(kind == 1 ? "No" : "Yes");
            step_text = event.key + " answered " + answer.value_or("(closed)");
            if (selected) {
                popups.answers.push_back(answer);
                if (answer == "Yes" && op == 2) {
                    midi::Row copy = reference[*selected];
                    reference.push_back(std::move(copy));
                } else if (answer == "Yes") {
                    reference.erase(reference.begin() + static_cast<std::ptrdiff_t>(*selected));
                }
            }
            break;
        }
        case 5: {
            // A row dragged onto a place; one past the end was dragged from a list since changed.
            event.key = "_DropRow_";
            event.drop.row = pick<std::size_t>(random, 0, count + 1);
            event.drop.target_row = pick<std::size_t>(random, 0, count);
            step_text = "drop row " + std::to_string(event.drop.row) + " onto " +
                        std::to_string(event.drop.target_row);
            if (event.drop.row < count) {
                expected_popups = 0;
                if (event.drop.target_row < count) {
                    midi::Row moving = reference[event.drop.row];
                    reference.erase(reference.begin() +
                                    static_cast<std::ptrdiff_t>(event.drop.row));
                    reference.insert(reference.begin() +
                                         static_cast<std::ptrdiff_t>(event.drop.target_row),
                                     std::move(moving));
                }
            }
            break;
        }
        case 6: {
            // A capture after the first selected row, or at the end: a few messages, clock and
            // sysex among them. It stops here, or with the next command.
            if (state.midi.capture) {
                app::dispatch(context, {"_StopCapture_", {}, {}});
            }
            event.key = "_Capture_";
            expected_popups = 0;
            const auto& chosen = event.list_selection;
            std::size_t at = !chosen.empty() && chosen.front() < count ? chosen.front() + 1 : count;
            std::vector<Bytes> played;
            std::vector<bool> taken_at_once; // the window takes a batch after this message
            for (int i = pick(random, 0, 3); i > 0; --i) {
                taken_at_once.push_back(pick(random, 0, 1) == 0);
                const int kind = pick(random, 0, 3);
                if (kind == 2) {
                    played.push_back({0xF8});
                } else if (kind == 3) {
                    played.push_back({0xF0, 1, 2, 0xF7});
                } else {
                    const midi::Row row = randomRow(random);
                    played.push_back(midi::encodeRows(std::span(&row, 1)));
                    reference.insert(reference.begin() + static_cast<std::ptrdiff_t>(at++),
                                     midi::parseMidiData(played.back()).front());
                }
            }
            const bool stop_now = pick(random, 0, 1) == 0;
            step_text = "capture of " + std::to_string(played.size()) + " messages" +
                        (stop_now ? ", stopped" : ", left running");
            meanwhile = [&, played, taken_at_once, stop_now] {
                const auto takeBatch = [&] {
                    if (core::captureWaiting(state)) {
                        app::dispatch(context,
                                      {std::string(core::events::CAPTURE_ARRIVED), {}, {}});
                    }
                };
                for (std::size_t i = 0; i < played.size(); ++i) {
                    fake.play("in", played[i]);
                    if (taken_at_once[i]) {
                        takeBatch();
                    }
                }
                takeBatch();
                if (stop_now) {
                    app::dispatch(context, {"_Capture_", {}, {}});
                }
            };
            break;
        }
        case 7: {
            // Transform Rows over a range; a note taken out of 0..127 refuses it, and the dialog,
            // asked again, is cancelled.
            event.key = "_TransformRows_";
            if (count == 0) {
                step_text = "transform rows of none";
                break;
            }
            const auto first = pick<std::size_t>(random, 1, count);
            const auto last = pick<std::size_t>(random, first, count);
            const midi::RowTransform transform = randomTransform(random);
            popups.transforms.push_back(core::TransformChoice{first, last, transform});
            midi::RowList transformed = reference;
            bool refused = false;
            for (std::size_t at = first - 1; at < last && !refused; ++at) {
                const auto row = referenceTransform(reference[at], transform);
                refused = !row;
                if (row) {
                    transformed[at] = *row;
                }
            }
            if (refused) {
                popups.transforms.push_back(std::nullopt);
                expected_popups = 3;
            } else {
                reference = std::move(transformed);
            }
            step_text = "transform rows " + std::to_string(first) + "-" + std::to_string(last) +
                        (refused ? ", refused" : "");
            break;
        }
        default: {
            event.key = "_EditRow_";
            std::optional<midi::CommandRow> row;
            if (pick(random, 0, 4) != 0) {
                row = randomRow(random);
            }
            step_text = row ? "edit row to " + describe(*row) : "edit row cancelled";
            if (selected && std::holds_alternative<midi::CommandRow>(reference[*selected])) {
                popups.edited.push_back(row);
                if (row) {
                    reference[*selected] = *row;
                }
            }
            break;
        }
        }
        std::ostringstream selection_text;
        for (const auto position : event.list_selection) {
            selection_text << ' ' << position;
        }
        log.add(step_text + ", selection [" + selection_text.str() + " ] of " +
                std::to_string(count));

        // Every step but a drop shows one popup: a question, the editor, or a note that stops
        // the command.
        popups.calls.clear();
        app::dispatch(context, event);
        if (meanwhile) {
            meanwhile();
        }

        // A list that differs from the file must never be shown as saved.
        const bool shown_as_saved = views.unsaved_changes.empty();
        if (state.listbox_data != reference || !popups.answers.empty() || !popups.edited.empty() ||
            !popups.transforms.empty() || popups.calls.size() != expected_popups ||
            (shown_as_saved && state.listbox_data != as_read)) {
            return SoakFailure{step, log.failure() + "rows:\n" +
                                         testing::PrintToString(describe(state.listbox_data)) +
                                         "\nexpected:\n" +
                                         testing::PrintToString(describe(reference)) +
                                         "\npopups: " + testing::PrintToString(popups.calls) +
                                         "\nunsaved changes: '" + views.unsaved_changes + "'"};
        }
    }

    if (reference.empty()) {
        reference.emplace_back(midi::makeCommandRow("last", midi::NOTE_ON, 60, 100, 0));
        state.listbox_data = reference;
    }
    popups.calls.clear();
    app::dispatch(context, {"Save File", {}, {}});
    const auto saved = content(midi::parseMidiData(card.bytes("song.srq")));
    if (!popups.calls.empty() || saved != content(reference) ||
        core::parseMidiFile(path).rows.size() != reference.size() ||
        !views.unsaved_changes.empty()) {
        const std::size_t last = steps.empty() ? 0 : steps.size() - 1;
        return SoakFailure{last, log.failure() + "the saved file differs from the list; popups: " +
                                     testing::PrintToString(popups.calls)};
    }
    return std::nullopt;
}

TEST(SoakTest, RowCommandsMatchAPlainList) {
    soak(10'000, runRowSoak);
}

// ---- files and folders

// The card as the model expects it: "Songs/" for a folder, "Songs/a.srq" for a file, each
// file with its bytes.
using CardModel = std::map<std::string, std::string>;

CardModel snapshotOf(const fs::path& root) {
    CardModel entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative = entry.path().lexically_relative(root).generic_string();
        if (entry.is_directory()) {
            entries[relative + "/"] = "";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            entries[relative] = {std::istreambuf_iterator<char>(in),
                                 std::istreambuf_iterator<char>()};
        }
    }
    return entries;
}

std::string parentOf(const std::string& relative) {
    const std::string trimmed =
        relative.ends_with('/') ? relative.substr(0, relative.size() - 1) : relative;
    const auto slash = trimmed.rfind('/');
    return slash == std::string::npos ? "" : trimmed.substr(0, slash + 1);
}

std::string nameOf(const std::string& relative) {
    const std::string trimmed =
        relative.ends_with('/') ? relative.substr(0, relative.size() - 1) : relative;
    return trimmed.substr(trimmed.rfind('/') + 1);
}

// The entry the card finds at a path ("A/" for a folder): the same text, or on Windows, which
// finds a name whatever its letter case, the one spelled otherwise ("a.SYX" for "a.syx").
CardModel::const_iterator entryAt(const CardModel& model, const std::string& relative) {
#ifdef _WIN32
    const auto folded = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    const std::string wanted = folded(relative);
    return std::find_if(model.begin(), model.end(),
                        [&](const auto& entry) { return folded(entry.first) == wanted; });
#else
    return model.find(relative);
#endif
}

bool exists(const CardModel& model, const std::string& relative_without_slash) {
    return entryAt(model, relative_without_slash) != model.end() ||
           entryAt(model, relative_without_slash + "/") != model.end();
}

// Typed names: good ones from a small set so that they collide often, and refused ones.
const char* const FOLDER_NAMES[] = {"A", "B", "C", "A", "../Out", "x/y", "..", ""};
const char* const FILE_NAMES[] = {"a", "b.srq", "c", "a.srq", "../out", "d/e"};

// Names typed for a received dump, a refused one among them, and what an instrument plays with
// what the dump then holds: bytes outside messages, a clock inside one, an unfinished one, and a
// stream with no message at all.
const char* const DUMP_NAMES[] = {"dump", "dump.syx", "a", "Bank.SYX", "../out"};
struct PlayedDump {
    std::vector<std::uint8_t> played;
    std::string saved; // empty: nothing is written
};
const PlayedDump PLAYED_DUMPS[] = {
    {{0xF0, 0x43, 0x01, 0xF7}, "\xF0\x43\x01\xF7"},
    {{0x90, 0x3C, 0x64, 0xF0, 0x7E, 0xF8, 0x01, 0xF7, 0xF0, 0x02}, "\xF0\x7E\x01\xF7"},
    {{0x90, 0x3C, 0x64, 0xF8}, ""},
};

// Dropped from another program: two files of one name, a folder, and a file that is gone.
const char* const DROPPED_FROM_OUTSIDE[] = {"outside/keep.srq", "Out/keep.srq", "outside",
                                            "outside/gone.srq"};

std::optional<SoakFailure> runFileSoak(const std::vector<StepDraws>& steps) {
    StepLog log(soakSeed());
    TempCard card;
    const fs::path root = card.folder("card");
    card.file("outside/keep.srq", {1, 2, 3});
    card.file("Out/keep.srq", {4});
    card.file("card/Songs/a.srq", {0x90, 60, 100});
    card.file("card/b.srq", {0xC0, 5});
    card.folder("card/Live");
    const auto outside = [&] {
        CardModel all = snapshotOf(card.root());
        std::erase_if(all, [](const auto& entry) { return entry.first.starts_with("card/"); });
        return all;
    };
    const CardModel outside_before = outside();
    CardModel model = snapshotOf(root);

    core::EditorState state;
    ScriptedPopups popups;
    RecordingViews views;
    std::ostringstream console;
    ports::FakePorts fake;
    fake.inputs = {"in"};
    core::Context context{state, popups, views, console, &fake};
    app::initialiseState(state, core::TreeKey(root.string()));
    state.midi.chosen.input = "in";
    const auto absolute = [&](const std::string& relative) {
        const std::string trimmed =
            relative.ends_with('/') ? relative.substr(0, relative.size() - 1) : relative;
        return trimmed.empty() ? root.string()
                               : (root / fs::path(trimmed).make_preferred()).string();
    };
    const auto keyOf = [&](const std::string& relative) {
        return core::TreeKey(absolute(relative));
    };

    for (std::size_t step = 0; step < steps.size(); ++step) {
        StepDraws random = steps[step];
        // Select the root or any entry the model holds.
        std::vector<std::string> nodes{""};
        for (const auto& [relative, bytes] : model) {
            nodes.push_back(relative);
        }
        const std::string selected = nodes[pick<std::size_t>(random, 0, nodes.size() - 1)];
        const bool folder = selected.empty() || selected.ends_with('/');
        app::dispatch(context, {"_TREE_", {keyOf(selected)}, {}});
        popups.calls.clear();

        std::vector<std::string> folders{""};
        for (const auto& [relative, bytes] : model) {
            if (relative.ends_with('/')) {
                folders.push_back(relative);
            }
        }
        const std::string target_folder = folders[pick<std::size_t>(random, 0, folders.size() - 1)];
        const std::string base = folder ? selected : parentOf(selected);
        // A drop lands on a node or on the empty space, and goes into the folder there.
        const std::string onto = nodes[pick<std::size_t>(random, 0, nodes.size() - 1)];
        const std::string into = onto.empty() || onto.ends_with('/') ? onto : parentOf(onto);
        std::string step_text;
        bool port_stops = false;
        core::Event event;
        event.drop.target_key = onto.empty() ? core::TreeKey() : keyOf(onto);
        switch (pick(random, 0, 8)) {
        case 0: {
            event.key = "_NewFolder_";
            const std::string name = FOLDER_NAMES[pick<std::size_t>(random, 0, 7)];
            popups.answers.emplace_back(name);
            step_text = "new folder '" + name + "'";
            const std::string in = folder ? selected : "";
            if (!name.empty() && name != ".." && name.find('/') == std::string::npos &&
                !exists(model, in + name)) {
                model[in + name + "/"] = "";
            }
            break;
        }
        case 1: {
            event.key = "_NewFile_";
            const std::string typed = FILE_NAMES[pick<std::size_t>(random, 0, 5)];
            step_text = "new file '" + typed + "'";
            if (!folder) {
                break; // a note asks for a folder first
            }
            popups.answers.emplace_back(typed);
            const std::string name = typed.ends_with(".srq") ? typed : typed + ".srq";
            if (typed.find('/') == std::string::npos && !exists(model, selected + name)) {
                model[selected + name] = "";
            }
            break;
        }
        case 2: {
            event.key = "_RenameFile_";
            step_text = "rename";
            if (selected.empty()) {
                break; // the root is refused
            }
            const std::string typed = folder ? FOLDER_NAMES[pick<std::size_t>(random, 0, 7)]
                                             : FILE_NAMES[pick<std::size_t>(random, 0, 5)];
            popups.answers.emplace_back(typed);
            step_text += " '" + typed + "'";
            if (typed.find('/') != std::string::npos) {
                break;
            }
            if (folder) {
                const std::string to = base.empty() ? "" : parentOf(selected);
                if (typed.empty() || typed == ".." || exists(model, to + typed)) {
                    break;
                }
                CardModel renamed;
                for (const auto& [relative, bytes] : model) {
                    renamed[relative.starts_with(selected)
                                ? to + typed + "/" + relative.substr(selected.size())
                                : relative] = bytes;
                }
                model = renamed;
            } else {
                // A name typed without an extension keeps the file's own: a dump stays one.
                const std::string extension = selected.substr(selected.rfind('.'));
                const std::string name =
                    typed.find('.') != std::string::npos ? typed : typed + extension;
                if (!exists(model, base + name)) {
                    model[base + name] = model[selected];
                    model.erase(selected);
                }
            }
            break;
        }
        case 3:
        case 4: {
            const bool move = pick(random, 0, 1) == 0;
            event.key = move ? "_MoveFile_" : "_CopyFile_";
            step_text = std::string(move ? "move" : "copy") + " to '" + target_folder + "'";
            if (folder) {
                break; // a note asks for a file first
            }
            popups.answers.emplace_back(absolute(target_folder));
            const std::string to = target_folder + nameOf(selected);
            const auto file_there = entryAt(model, to);
            if (target_folder == base || entryAt(model, to + "/") != model.end() ||
                (move && file_there != model.end())) {
                break;
            }
            // A copy replaces the file there, which keeps its own spelling.
            model[file_there == model.end() ? to : file_there->first] = model[selected];
            if (move) {
                model.erase(selected);
            }
            break;
        }
        case 5: {
            event.key = "_DropFile_";
            event.drop.dragged_key = keyOf(selected);
            step_text = "drag onto '" + onto + "'";
            const std::string to = into + nameOf(selected);
            if (!folder && !exists(model, to)) {
                model[to] = model[selected];
                model.erase(selected);
            }
            break;
        }
        case 6: {
            event.key = "_DropFiles_";
            step_text = "drop from outside onto '" + onto + "':";
            for (std::size_t count = pick<std::size_t>(random, 1, 3); count > 0; --count) {
                const auto which = pick<std::size_t>(random, 0, 4);
                // The last choice is the selected entry, dropped from a file manager showing
                // the card.
                const bool from_card = which == 4;
                const std::string relative = from_card ? selected : DROPPED_FROM_OUTSIDE[which];
                event.drop.paths.push_back(from_card ? absolute(selected) : card.path(relative));
                step_text += " '" + relative + "'";
                const auto source =
                    from_card ? model.find(selected) : outside_before.find(relative);
                const bool a_file = source != (from_card ? model.end() : outside_before.end()) &&
                                    !source->first.ends_with('/');
                const std::string to = into + nameOf(relative);
                if (a_file && !exists(model, to)) {
                    model[to] = source->second;
                }
            }
            break;
        }
        case 7: {
            event.key = "_ReceiveSyxFile_";
            const std::string typed = DUMP_NAMES[pick<std::size_t>(random, 0, 4)];
            // Done, Cancel, or the port stops and its complete messages are saved or not.
            const int end = pick(random, 0, 5);
            const bool done = end <= 2;
            const bool stops = end >= 4;
            const bool save = done || end == 4;
            const PlayedDump& dump = PLAYED_DUMPS[pick<std::size_t>(random, 0, 2)];
            step_text = "receive '" + typed + "' " +
                        (stops ? std::string("stopped by the port, saving answered ") +
                                     (save ? "Yes" : "No")
                               : std::string("answered ") + (done ? "Done" : "Cancel"));
            popups.answers.emplace_back(typed);
            const bool syx = typed.ends_with(".syx") || typed.ends_with(".SYX");
            const std::string name = syx ? typed : typed + ".syx";
            if (typed.find('/') != std::string::npos || exists(model, base + name)) {
                break; // refused before it listens
            }
            const std::string port = state.midi.chosen.input;
            popups.until_done_steps = {[&fake, &dump, port, stops] {
                fake.play(port, dump.played);
                if (stops) {
                    fake.vanish(port);
                }
            }};
            port_stops = stops;
            if (!stops) {
                popups.until_done_answers.push_back(done);
            } else if (!dump.saved.empty()) {
                popups.answers.emplace_back(save ? "Yes" : "No");
            }
            if (save && !dump.saved.empty()) {
                model[base + name] = dump.saved;
            }
            break;
        }
        default: {
            event.key = "_DeleteFile_";
            const bool yes = pick(random, 0, 3) != 0;
            step_text = std::string("delete answered ") + (yes ? "Yes" : "No");
            if (selected.empty()) {
                break; // the root is refused
            }
            popups.answers.emplace_back(yes ? "Yes" : "No");
            const bool empty_or_file =
                !folder || std::none_of(model.begin(), model.end(), [&](const auto& entry) {
                    return entry.first != selected && entry.first.starts_with(selected);
                });
            if (yes && empty_or_file) {
                model.erase(selected);
            }
            break;
        }
        }
        log.add(step_text + " with '" + selected + "' selected");

        // As the window runs it: a dump received is then selected.
        dispatchAsTheWindow(context, views, event);
        if (port_stops) {
            // A port that went stays gone: the instrument comes back as another.
            const std::string again = "in " + std::to_string(step);
            fake.inputs.push_back(again);
            state.midi.chosen.input = again;
        }

        const CardModel disk = snapshotOf(root);
        if (disk != model || !popups.answers.empty() || !popups.until_done_answers.empty() ||
            outside() != outside_before) {
            return SoakFailure{step, log.failure() + "card:\n" + testing::PrintToString(disk) +
                                         "\nexpected:\n" + testing::PrintToString(model) +
                                         "\noutside the card:\n" +
                                         testing::PrintToString(outside()) +
                                         "\npopups: " + testing::PrintToString(popups.calls)};
        }
    }
    return std::nullopt;
}

TEST(SoakTest, FileCommandsMatchAModelAndStayInsideTheRoot) {
    soak(2'000, runFileSoak);
}

} // namespace
