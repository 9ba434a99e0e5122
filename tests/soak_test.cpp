// Seeded random runs of the row and file commands through the real handlers, each step checked
// against a plain reference model. SOAK_SEED=<n> repeats a run; a failure prints the seed, the
// failing step and the steps that led to it.
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "midi/reader.hpp"
#include "midi/writer.hpp"
#include "midi_test_support.hpp"
#include "scripted_popups.hpp"
#include "temp_card.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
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
        const std::size_t first = steps_.size() > 12 ? steps_.size() - 12 : 0;
        for (std::size_t i = first; i + 1 < steps_.size(); ++i) {
            out << "  " << i + 1 << ": " << steps_[i] << '\n';
        }
        return out.str();
    }

private:
    unsigned seed_;
    std::vector<std::string> steps_;
};

template <typename Int> Int pick(std::mt19937& random, Int low, Int high) {
    return std::uniform_int_distribution<Int>(low, high)(random);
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

midi::CommandRow randomRow(std::mt19937& random) {
    const int cmd = 128 + 16 * pick(random, 0, 6);
    const int data2 =
        cmd == midi::PROGRAM_CHANGE || cmd == midi::CHANNEL_PRESSURE ? 0 : pick(random, 0, 127);
    return midi::makeCommandRow("row " + std::to_string(pick(random, 0, 999)), cmd,
                                pick(random, 0, 127), data2, pick(random, 0, 15));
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

TEST(SoakTest, RowCommandsMatchAPlainList) {
    const unsigned seed = soakSeed();
    std::mt19937 random(seed);
    StepLog log(seed);
    TempCard card;
    const std::string path = card.file("song.srq");
    app::EditorState state;
    state.STARTING_PATH = card.root();
    state.selected_type = {"file"};
    state.selected_path = path;
    ScriptedPopups popups;
    RecordingViews views;
    std::ostringstream console;
    app::Context context{state, popups, views, console};

    // Start with a few rows, markers among them.
    const Bytes start = {0x90, 60, 100, 0xF8, 0xB3, 7, 90, 0xFA, 0xC1, 5};
    state.listbox_data = midi::parseMidiData(start);
    midi::RowList reference = state.listbox_data;

    for (int step = 0; step < 10'000; ++step) {
        const std::size_t count = reference.size();
        app::Event event;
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
        int op = pick(random, 0, 4);
        if (count > 60 && pick(random, 0, 1) == 0) {
            op = 3;
        }
        std::string step_text;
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

        // Every step shows one popup: a question, the editor, or a note that stops the command.
        popups.calls.clear();
        app::dispatch(context, event);

        if (state.listbox_data != reference || !popups.answers.empty() || !popups.edited.empty() ||
            popups.calls.size() != 1) {
            ADD_FAILURE() << log.failure() << "rows:\n"
                          << testing::PrintToString(describe(state.listbox_data)) << "\nexpected:\n"
                          << testing::PrintToString(describe(reference))
                          << "\npopups: " << testing::PrintToString(popups.calls);
            return;
        }
    }

    if (reference.empty()) {
        reference.emplace_back(randomRow(random));
        state.listbox_data = reference;
    }
    popups.calls.clear();
    app::dispatch(context, {"Save File", {}, {}});
    EXPECT_EQ(popups.calls, std::vector<PopupCall>{}) << log.failure();
    EXPECT_EQ(content(midi::parseMidiData(card.bytes("song.srq"))), content(reference))
        << "SOAK_SEED=" << seed << ": the saved file differs from the list";
    EXPECT_EQ(midi::parseMidiFile(path, console).rows.size(), reference.size());
}

} // namespace
