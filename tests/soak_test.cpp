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
#include <fstream>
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

bool exists(const CardModel& model, const std::string& relative_without_slash) {
    return model.contains(relative_without_slash) || model.contains(relative_without_slash + "/");
}

// Typed names: good ones from a small set so that they collide often, and refused ones.
const char* const FOLDER_NAMES[] = {"A", "B", "C", "A", "../Out", "x/y", "..", ""};
const char* const FILE_NAMES[] = {"a", "b.srq", "c", "a.srq", "../out", "d/e"};

TEST(SoakTest, FileCommandsMatchAModelAndStayInsideTheRoot) {
    const unsigned seed = soakSeed();
    std::mt19937 random(seed);
    StepLog log(seed);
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

    app::EditorState state;
    ScriptedPopups popups;
    RecordingViews views;
    std::ostringstream console;
    app::Context context{state, popups, views, console};
    app::initialiseState(state, root.string());
    const auto absolute = [&](const std::string& relative) {
        const std::string trimmed =
            relative.ends_with('/') ? relative.substr(0, relative.size() - 1) : relative;
        return trimmed.empty() ? root.string() : (root / trimmed).string();
    };

    for (int step = 0; step < 2'000; ++step) {
        // Select the root or any entry the model holds.
        std::vector<std::string> nodes{""};
        for (const auto& [relative, bytes] : model) {
            nodes.push_back(relative);
        }
        const std::string selected = nodes[pick<std::size_t>(random, 0, nodes.size() - 1)];
        const bool folder = selected.empty() || selected.ends_with('/');
        app::dispatch(context, {"_TREE_", {absolute(selected)}, {}});
        popups.calls.clear();

        std::vector<std::string> folders{""};
        for (const auto& [relative, bytes] : model) {
            if (relative.ends_with('/')) {
                folders.push_back(relative);
            }
        }
        const std::string target_folder = folders[pick<std::size_t>(random, 0, folders.size() - 1)];
        const std::string base = folder ? selected : parentOf(selected);
        std::string step_text;
        app::Event event;
        switch (pick(random, 0, 5)) {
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
                const std::string name = typed.ends_with(".srq") ? typed : typed + ".srq";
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
            if (target_folder == base || model.contains(to + "/") || (move && model.contains(to))) {
                break;
            }
            model[to] = model[selected];
            if (move) {
                model.erase(selected);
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

        app::dispatch(context, event);

        const CardModel disk = snapshotOf(root);
        if (disk != model || !popups.answers.empty() || outside() != outside_before) {
            ADD_FAILURE() << log.failure() << "card:\n"
                          << testing::PrintToString(disk) << "\nexpected:\n"
                          << testing::PrintToString(model) << "\noutside the card:\n"
                          << testing::PrintToString(outside())
                          << "\npopups: " << testing::PrintToString(popups.calls);
            return;
        }
    }
}

} // namespace
