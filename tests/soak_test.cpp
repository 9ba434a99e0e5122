// Seeded random runs of the row and file commands through the real handlers, each step checked
// against a plain reference model. SOAK_SEED=<n> repeats a run, SOAK_STEPS=<n> makes it that
// many steps long; a failure is shrunk to the shortest failing sequence of steps, printed with
// the seed.
#include "app/startup.hpp"
#include "command_harness.hpp"
#include "core/events.hpp"
#include "core/files.hpp"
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
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;

unsigned soakSeed() {
    const char* text = std::getenv("SOAK_SEED");
    return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : 20261217U;
}

std::size_t soakSteps(std::size_t count) {
    const char* text = std::getenv("SOAK_STEPS");
    return text != nullptr ? static_cast<std::size_t>(std::strtoull(text, nullptr, 10)) : count;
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
    const auto steps = makeSteps(seed, soakSteps(count));
    if (!run(steps)) {
        return;
    }
    const auto shortest = shortestFailing(steps, run);
    const auto failure = run(shortest);
    ADD_FAILURE() << "SOAK_SEED=" << seed << ": shortest failing sequence, " << shortest.size()
                  << " steps:\n"
                  << (failure ? failure->text : std::string("(passes when run alone)"));
}

// One command's step in a soak, in four parts: what it draws (the answers, rows and names the
// person gives), what the model makes of it, how it runs (the scripted answers and the
// dispatch), and what it checks beyond the soak's common check. The model goes first: whether
// the command gets as far as its question is the model's call, and the run scripts the answer
// only then.
template <typename Soak, typename Step, typename Model> struct SoakCommand {
    std::string_view key;
    void (*draw)(Step& step, StepDraws& random);
    void (*apply)(Step& step, Model& model);
    void (*run)(Soak& soak, const Step& step, std::string_view key);
    // What differs, or "" when nothing does.
    std::string (*check)(const Soak& soak, const Step& step) = nullptr;
};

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

// The editor over a card with one command file, and the port a capture listens on.
struct RowSoak : CommandHarness {
    ports::FakePorts fake;
};

// A message the instrument plays during a capture.
struct PlayedMessage {
    Bytes bytes;
    bool taken_at_once = false; // the window takes a batch right after it
};

// One row step: what it drew, and what the model expects of it.
struct RowStep {
    std::size_t count = 0;               // rows in the list before the step
    std::vector<std::size_t> selection;  // the list's selection, rows past its end included
    std::optional<std::size_t> selected; // the first selected row, if it is in the list
    std::string text;                    // the step as the log shows it
    std::optional<std::string> answer;   // typed, or Yes or No; none: the popup was closed
    std::optional<midi::CommandRow> row; // what the row editor gives; none: cancelled
    std::size_t drop_row = 0;
    std::size_t drop_target = 0;
    core::TransformChoice transform;
    std::vector<PlayedMessage> played;
    bool stop_now = false; // the capture stops at once rather than with the next command
    bool asks = false;     // the command gets as far as its question or editor
    bool refused = false;  // Transform Rows refuses the choice, and the dialog is cancelled
    // Every step but a drop shows one popup: a question, the editor, or a note that stops the
    // command.
    std::size_t popups = 1;
    std::vector<std::size_t> drop_rows; // several rows dragged together
    // The rows the list shows selected afterwards, where the step says which.
    std::optional<std::vector<std::size_t>> shown_selected;
    // Text another program copies before a paste, and the bytes its lines hold; none: the
    // clipboard holds what the last copy or cut put there.
    std::optional<std::string> copied_text;
    Bytes copied_bytes;
    bool unreadable = false; // a line of the text holds no bytes
};

using RowCommand = SoakCommand<RowSoak, RowStep, midi::RowList>;

// The list's selection: none, rows past the end (dragged from a list since changed), one row, or
// two.
RowStep drawSelection(std::size_t count, StepDraws& random) {
    RowStep step;
    step.count = count;
    const int selection_kind = pick(random, 0, 9);
    if (selection_kind >= 2 && count > 0) {
        step.selection.push_back(pick<std::size_t>(random, 0, count - 1));
        if (selection_kind == 9) {
            step.selection.push_back(pick<std::size_t>(random, 0, count - 1));
        }
    } else if (selection_kind == 1) {
        step.selection.push_back(count + pick<std::size_t>(random, 0, 2));
    }
    if (!step.selection.empty()) {
        const auto first = *std::min_element(step.selection.begin(), step.selection.end());
        if (first < count) {
            step.selected = first;
        }
    }
    return step;
}

// Several rows selected: a run, rows apart, the whole list or some rows here and there, now and
// then with a row past the end (a selection of a list since changed).
void drawSeveral(RowStep& step, StepDraws& random) {
    step.selection.clear();
    step.selected.reset();
    if (step.count == 0) {
        return;
    }
    const auto first = pick<std::size_t>(random, 0, step.count - 1);
    const auto last = pick<std::size_t>(random, first, step.count - 1);
    const std::uint32_t here_and_there = random.next();
    switch (pick(random, 0, 3)) {
    case 0:
        for (std::size_t row = first; row <= last; ++row) {
            step.selection.push_back(row);
        }
        break;
    case 1:
        for (std::size_t row = first; row <= last; row += 2) {
            step.selection.push_back(row);
        }
        break;
    case 2:
        for (std::size_t row = 0; row < step.count; ++row) {
            step.selection.push_back(row);
        }
        break;
    default:
        for (std::size_t row = 0; row < step.count; ++row) {
            if (((here_and_there >> (row % 32)) & 1U) != 0) {
                step.selection.push_back(row);
            }
        }
        break;
    }
    if (pick(random, 0, 5) == 0) {
        step.selection.push_back(step.count);
    }
    if (!step.selection.empty() && step.selection.front() < step.count) {
        step.selected = step.selection.front();
    }
}

// The selected rows in the list, in order.
std::vector<std::size_t> chosenRows(const RowStep& step) {
    std::vector<std::size_t> chosen;
    std::copy_if(step.selection.begin(), step.selection.end(), std::back_inserter(chosen),
                 [&step](std::size_t row) { return row < step.count; });
    return chosen;
}

bool sideBySide(const std::vector<std::size_t>& rows) {
    return !rows.empty() && rows.back() - rows.front() + 1 == rows.size();
}

std::vector<std::size_t> blockFrom(std::size_t first, std::size_t count) {
    std::vector<std::size_t> block(count);
    for (std::size_t i = 0; i < count; ++i) {
        block[i] = first + i;
    }
    return block;
}

// The rows taken out and put back one after another from first, in their order.
void gatherRows(midi::RowList& rows, const std::vector<std::size_t>& chosen, std::size_t first) {
    midi::RowList taken;
    midi::RowList kept;
    for (std::size_t at = 0; at < rows.size(); ++at) {
        (std::binary_search(chosen.begin(), chosen.end(), at) ? taken : kept).push_back(rows[at]);
    }
    kept.insert(kept.begin() + static_cast<std::ptrdiff_t>(first), taken.begin(), taken.end());
    rows = std::move(kept);
}

// Ctrl+Up or Ctrl+Down over several rows: a run moves by one if there is room, rows apart stay;
// one row moves as Move Row moves it.
void referenceMoveByOne(RowStep& step, midi::RowList& rows, bool up) {
    step.popups = 0;
    const auto chosen = chosenRows(step);
    if (chosen.size() == 1) {
        const std::size_t from = chosen.front();
        if (up ? from > 0 : from + 1 < rows.size()) {
            const std::size_t to = up ? from - 1 : from + 1;
            std::swap(rows[from], rows[to]);
            step.shown_selected = {to};
        }
        return;
    }
    if (!sideBySide(chosen) || (up && chosen.front() == 0) ||
        (!up && chosen.back() + 1 == rows.size())) {
        return;
    }
    const std::size_t first = up ? chosen.front() - 1 : chosen.front() + 1;
    gatherRows(rows, chosen, first);
    step.shown_selected = blockFrom(first, chosen.size());
}

std::string describeSelection(std::string_view command, const RowStep& step) {
    return std::string(command) + " of " + std::to_string(chosenRows(step).size()) + " rows";
}

void moveRow(midi::RowList& rows, std::size_t from, std::size_t to) {
    midi::Row moving = rows[from];
    rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(from));
    rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(to), std::move(moving));
}

// Copy Row's and Delete Row's question: closed, No or Yes.
void drawConfirmation(RowStep& step, StepDraws& random, std::string_view key) {
    const int kind = pick(random, 0, 3);
    step.answer = kind == 0 ? std::nullopt : std::optional<std::string>(kind == 1 ? "No" : "Yes");
    step.text = std::string(key) + " answered " + step.answer.value_or("(closed)");
}

// A step's run: its answer scripted, if its command asks, then the command pressed.
void runWithItsAnswer(RowSoak& soak, const RowStep& step, std::string_view key) {
    if (step.asks) {
        soak.popups.answers.push_back(step.answer);
    }
    soak.press(key, step.selection);
}

// The clipboard as the model has it: the rows the last copy or cut put there, as the reader reads
// their bytes (a paste titles them so), or those of the text another program copied since; none
// when a line of that text holds no bytes. Each run starts with it empty.
std::optional<midi::RowList> model_clipboard;

// The selected rows in the list in list order, each once, as a command on the whole selection
// takes them: a click and a Ctrl+click may have selected them in any order.
std::vector<std::size_t> chosenInOrder(const RowStep& step) {
    auto chosen = chosenRows(step);
    std::sort(chosen.begin(), chosen.end());
    chosen.erase(std::unique(chosen.begin(), chosen.end()), chosen.end());
    return chosen;
}

// The chosen rows as a paste gives them back: read from their bytes.
midi::RowList asPasted(const midi::RowList& rows, const std::vector<std::size_t>& chosen) {
    midi::RowList copied;
    for (const std::size_t row : chosen) {
        copied.push_back(rows[row]);
    }
    return midi::parseMidiData(midi::encodeRows(copied));
}

// Text another program copies: hex of a few messages (either letter case, a label and a tab
// before them now and then, CRLF or LF), now and then with a line of words, or nothing usable.
void drawCopiedText(RowStep& step, StepDraws& random) {
    const int kind = pick(random, 0, 5);
    std::string text;
    if (kind == 0) {
        text = pick(random, 0, 1) == 0 ? "" : "3C 64\n";
    } else {
        const char* const digits =
            pick(random, 0, 1) == 0 ? "0123456789ABCDEF" : "0123456789abcdef";
        const std::string line_end = pick(random, 0, 1) == 0 ? "\n" : "\r\n";
        for (int line = pick(random, 1, 3); line > 0; --line) {
            const midi::Row row = randomRow(random);
            const Bytes bytes = midi::encodeRows(std::span(&row, 1));
            step.copied_bytes.insert(step.copied_bytes.end(), bytes.begin(), bytes.end());
            if (pick(random, 0, 2) == 0) {
                text += "label " + std::to_string(line) + "\t";
            }
            for (const std::uint8_t byte : bytes) {
                text += {digits[byte >> 4], digits[byte & 0x0F], ' '};
            }
            text += line_end;
        }
        if (kind == 5) {
            text += "turn it up" + line_end;
            step.unreadable = true;
        }
    }
    step.copied_text = std::move(text);
}

// Copy Rows or Cut Rows: the chosen rows on the model's clipboard, and for a cut out of the list.
void referenceCopy(RowStep& step, midi::RowList& rows, bool cut) {
    const auto chosen = chosenInOrder(step);
    if (chosen.empty()) {
        return; // the note that a row must be selected
    }
    step.popups = 0;
    model_clipboard = asPasted(rows, chosen);
    if (!cut) {
        return;
    }
    for (auto row = chosen.rbegin(); row != chosen.rend(); ++row) {
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(*row));
    }
    step.shown_selected = rows.empty() ? std::vector<std::size_t>{}
                                       : std::vector{std::min(chosen.front(), rows.size() - 1)};
}

void drawCopy(RowStep& step, StepDraws& random, std::string_view what) {
    if (pick(random, 0, 1) == 0) {
        drawSeveral(step, random);
    }
    step.text = describeSelection(what, step);
}

// The row commands, each as likely as the others.
// Transform Rows' reference over the given positions: a note taken out of 0..127 refuses the
// whole change, and the dialog, asked again, is cancelled.
void referenceTransformAt(RowStep& step, midi::RowList& rows,
                          const std::vector<std::size_t>& positions) {
    midi::RowList transformed = rows;
    for (const std::size_t at : positions) {
        const auto row = referenceTransform(rows[at], step.transform.transform);
        if (!row) {
            step.refused = true;
            break;
        }
        transformed[at] = *row;
    }
    if (step.refused) {
        step.popups = 3;
        step.text += ", refused";
    } else {
        rows = std::move(transformed);
    }
}

// A step's run for a command that asks nothing: the command pressed with the step's selection.
void runPressed(RowSoak& soak, const RowStep& step, std::string_view key) {
    soak.press(key, step.selection);
}

void runTransform(RowSoak& soak, const RowStep& step, std::string_view key) {
    if (step.asks) {
        soak.popups.transforms.push_back(step.transform);
    }
    if (step.refused) {
        soak.popups.transforms.push_back(std::nullopt);
    }
    soak.press(key, step.selection);
}

// Ctrl+Up or Ctrl+Down on several rows drawn at random.
template <bool Up> constexpr RowCommand moveByOne() {
    return {.key = Up ? core::events::MOVE_ROW_UP : core::events::MOVE_ROW_DOWN,
            .draw =
                [](RowStep& step, StepDraws& random) {
                    drawSeveral(step, random);
                    step.text = describeSelection(Up ? "ctrl+up" : "ctrl+down", step);
                },
            .apply = [](RowStep& step, midi::RowList& rows) { referenceMoveByOne(step, rows, Up); },
            .run = runPressed};
}

const RowCommand ROW_COMMANDS[] = {
    {.key = core::events::NEW_ROW,
     .draw =
         [](RowStep& step, StepDraws& random) {
             if (pick(random, 0, 4) != 0) {
                 step.row = randomRow(random);
             }
             step.text = step.row ? "new row " + describe(*step.row) : "new row cancelled";
         },
     .apply =
         [](RowStep& step, midi::RowList& rows) {
             step.asks = true;
             if (step.row) {
                 rows.emplace_back(*step.row);
             }
         },
     .run =
         [](RowSoak& soak, const RowStep& step, std::string_view key) {
             soak.popups.edited.push_back(step.row);
             soak.press(key, step.selection);
         }},
    {.key = core::events::MOVE_ROW,
     .draw =
         [](RowStep& step, StepDraws& random) {
             std::string answer = MOVE_ANSWERS[pick<std::size_t>(random, 0, 10)];
             if (answer == "{n}") {
                 answer =
                     std::to_string(step.count == 0 ? 1 : pick<std::size_t>(random, 1, step.count));
             } else if (answer == "{n+1}") {
                 answer = std::to_string(step.count + 1);
             }
             const bool cancelled = pick(random, 0, 9) == 0;
             step.text = "move row with answer '" + answer + (cancelled ? "' cancelled" : "'");
             step.answer = cancelled ? std::nullopt : std::optional(answer);
         },
     .apply =
         [](RowStep& step, midi::RowList& rows) {
             step.asks = step.selected.has_value();
             const auto target = step.asks && step.answer
                                     ? referenceRowNumber(*step.answer, step.count)
                                     : std::nullopt;
             if (target) {
                 moveRow(rows, *step.selected, *target - 1);
             }
         },
     .run = runWithItsAnswer},
    {.key = core::events::COPY_ROW,
     .draw = [](RowStep& step,
                StepDraws& random) { drawConfirmation(step, random, core::events::COPY_ROW); },
     .apply =
         [](RowStep& step, midi::RowList& rows) {
             step.asks = step.selected.has_value();
             if (step.asks && step.answer == "Yes") {
                 midi::Row copy = rows[*step.selected];
                 rows.push_back(std::move(copy));
             }
         },
     .run = runWithItsAnswer},
    {.key = core::events::DELETE_ROW,
     .draw = [](RowStep& step,
                StepDraws& random) { drawConfirmation(step, random, core::events::DELETE_ROW); },
     .apply =
         [](RowStep& step, midi::RowList& rows) {
             step.asks = step.selected.has_value();
             if (step.asks && step.answer == "Yes") {
                 rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(*step.selected));
             }
         },
     .run = runWithItsAnswer},
    {.key = core::events::EDIT_ROW,
     .draw =
         [](RowStep& step, StepDraws& random) {
             if (pick(random, 0, 4) != 0) {
                 step.row = randomRow(random);
             }
             step.text = step.row ? "edit row to " + describe(*step.row) : "edit row cancelled";
         },
     .apply =
         [](RowStep& step, midi::RowList& rows) {
             step.asks =
                 step.selected && std::holds_alternative<midi::CommandRow>(rows[*step.selected]);
             if (step.asks && step.row) {
                 rows[*step.selected] = *step.row;
             }
         },
     .run =
         [](RowSoak& soak, const RowStep& step, std::string_view key) {
             if (step.asks) {
                 soak.popups.edited.push_back(step.row);
             }
             soak.press(key, step.selection);
         }},
    {.key = core::events::DROP_ROW,
     // A row dragged onto a place; one past the end was dragged from a list since changed.
     .draw =
         [](RowStep& step, StepDraws& random) {
             step.drop_row = pick<std::size_t>(random, 0, step.count + 1);
             step.drop_target = pick<std::size_t>(random, 0, step.count);
             step.text = "drop row " + std::to_string(step.drop_row) + " onto " +
                         std::to_string(step.drop_target);
         },
     .apply =
         [](RowStep& step, midi::RowList& rows) {
             if (step.drop_row < step.count) {
                 step.popups = 0;
                 if (step.drop_target < step.count) {
                     moveRow(rows, step.drop_row, step.drop_target);
                 }
             }
         },
     .run =
         [](RowSoak& soak, const RowStep& step, std::string_view key) {
             // A drop carries where the drag began and ended, which a press does not.
             core::Drop drop;
             drop.row = step.drop_row;
             drop.target_row = step.drop_target;
             soak.dispatch({std::string(key), {}, step.selection, std::move(drop)});
         }},
    {.key = core::events::CAPTURE,
     // A capture after the first selected row, or at the end: a few messages, clock and sysex
     // among them. It stops here, or with the next command.
     .draw =
         [](RowStep& step, StepDraws& random) {
             for (int i = pick(random, 0, 3); i > 0; --i) {
                 PlayedMessage message;
                 message.taken_at_once = pick(random, 0, 1) == 0;
                 const int kind = pick(random, 0, 3);
                 if (kind == 2) {
                     message.bytes = {0xF8};
                 } else if (kind == 3) {
                     message.bytes = {0xF0, 1, 2, 0xF7};
                 } else {
                     const midi::Row row = randomRow(random);
                     message.bytes = midi::encodeRows(std::span(&row, 1));
                 }
                 step.played.push_back(std::move(message));
             }
             step.stop_now = pick(random, 0, 1) == 0;
             step.text = "capture of " + std::to_string(step.played.size()) + " messages" +
                         (step.stop_now ? ", stopped" : ", left running");
         },
     .apply =
         [](RowStep& step, midi::RowList& rows) {
             step.popups = 0;
             const auto& chosen = step.selection;
             std::size_t at =
                 !chosen.empty() && chosen.front() < step.count ? chosen.front() + 1 : step.count;
             for (const PlayedMessage& message : step.played) {
                 // The clock and the sysex make no rows.
                 if (message.bytes.front() < 0xF0) {
                     rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at++),
                                 midi::parseMidiData(message.bytes).front());
                 }
             }
         },
     .run =
         [](RowSoak& soak, const RowStep& step, std::string_view key) {
             if (soak.state.midi.capture) {
                 // The last step's capture, left running: what its stop shows is not this step's.
                 soak.press(core::events::STOP_CAPTURE);
                 soak.popups.calls.clear();
             }
             soak.press(key, step.selection);
             const auto takeBatch = [&] {
                 if (core::captureWaiting(soak.state)) {
                     soak.press(core::events::CAPTURE_ARRIVED);
                 }
             };
             for (const PlayedMessage& message : step.played) {
                 soak.fake.play("in", message.bytes);
                 if (message.taken_at_once) {
                     takeBatch();
                 }
             }
             takeBatch();
             if (step.stop_now) {
                 soak.press(core::events::CAPTURE);
             }
         },
     .check = [](const RowSoak& soak, const RowStep& step) -> std::string {
         if (soak.state.midi.capture.has_value() == step.stop_now) {
             return step.stop_now ? "the capture still runs" : "the capture is over";
         }
         return "";
     }},
    {.key = core::events::TRANSFORM_ROWS,
     // Transform Rows over a range; a note taken out of 0..127 refuses it, and the dialog, asked
     // again, is cancelled.
     .draw =
         [](RowStep& step, StepDraws& random) {
             if (step.count == 0) {
                 step.text = "transform rows of none";
                 return;
             }
             const auto first = pick<std::size_t>(random, 1, step.count);
             const auto last = pick<std::size_t>(random, first, step.count);
             step.transform = core::TransformChoice{first, last, randomTransform(random)};
             step.text = "transform rows " + std::to_string(first) + "-" + std::to_string(last);
         },
     .apply =
         [](RowStep& step, midi::RowList& rows) {
             step.asks = step.count > 0;
             if (!step.asks) {
                 return;
             }
             std::vector<std::size_t> positions;
             for (std::size_t at = step.transform.from_row - 1; at < step.transform.to_row; ++at) {
                 positions.push_back(at);
             }
             referenceTransformAt(step, rows, positions);
         },
     .run = runTransform},
    {.key = core::events::DELETE_SELECTED_ROWS,
     .draw =
         [](RowStep& step, StepDraws& random) {
             drawSeveral(step, random);
             drawConfirmation(step, random, core::events::DELETE_SELECTED_ROWS);
         },
     .apply =
         [](RowStep& step, midi::RowList& rows) {
             const auto chosen = chosenRows(step);
             step.asks = !chosen.empty();
             if (step.asks && step.answer == "Yes") {
                 for (auto row = chosen.rbegin(); row != chosen.rend(); ++row) {
                     rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(*row));
                 }
             }
         },
     .run = runWithItsAnswer},
    {.key = core::events::SELECT_SAME_KIND,
     // Every row whose first byte, its status byte or its marker's, is the first selected row's.
     .draw = [](RowStep& step, StepDraws&) { step.text = "select same kind"; },
     .apply =
         [](RowStep& step, midi::RowList& rows) {
             if (!step.selected) {
                 return;
             }
             step.popups = 0;
             const auto firstByte = [](const midi::Row& row) {
                 return midi::encodeRows(std::span(&row, 1)).front();
             };
             std::vector<std::size_t> same;
             for (std::size_t at = 0; at < rows.size(); ++at) {
                 if (firstByte(rows[at]) == firstByte(rows[*step.selected])) {
                     same.push_back(at);
                 }
             }
             step.shown_selected = std::move(same);
         },
     .run = runPressed},
    moveByOne<true>(),
    moveByOne<false>(),
    {.key = core::events::DROP_ROW,
     // Several rows dragged together onto a place; now and then from a list since changed.
     .draw =
         [](RowStep& step, StepDraws& random) {
             drawSeveral(step, random);
             step.drop_rows = chosenRows(step);
             if (step.drop_rows.size() < 2 || pick(random, 0, 5) == 0) {
                 step.drop_rows.push_back(step.count + 1);
             }
             step.drop_target = pick<std::size_t>(
                 random, 0, step.count - std::min(step.count, step.drop_rows.size()));
             step.text = "drop " + std::to_string(step.drop_rows.size()) + " rows at " +
                         std::to_string(step.drop_target);
         },
     .apply =
         [](RowStep& step, midi::RowList& rows) {
             const auto& dragged = step.drop_rows;
             if (dragged.back() >= rows.size()) {
                 return; // the note that the rows are gone
             }
             step.popups = 0;
             if (sideBySide(dragged) && step.drop_target == dragged.front()) {
                 return;
             }
             gatherRows(rows, dragged, step.drop_target);
             step.shown_selected = blockFrom(step.drop_target, dragged.size());
         },
     .run =
         [](RowSoak& soak, const RowStep& step, std::string_view key) {
             core::Drop drop;
             drop.row = step.drop_rows.front();
             drop.rows = step.drop_rows;
             drop.target_row = step.drop_target;
             soak.dispatch({std::string(key), {}, step.selection, std::move(drop)});
         }},
    {.key = core::events::TRANSFORM_ROWS,
     // Transform Rows of the selected rows only, within a range.
     .draw =
         [](RowStep& step, StepDraws& random) {
             drawSeveral(step, random);
             if (step.count == 0) {
                 step.text = "transform selected rows of none";
                 return;
             }
             const auto first = pick<std::size_t>(random, 1, step.count);
             const auto last = pick<std::size_t>(random, first, step.count);
             step.transform = core::TransformChoice{first, last, randomTransform(random), true};
             step.text = "transform selected rows within " + std::to_string(first) + "-" +
                         std::to_string(last);
         },
     .apply =
         [](RowStep& step, midi::RowList& rows) {
             step.asks = step.count > 0;
             if (!step.asks) {
                 return;
             }
             std::vector<std::size_t> positions;
             for (const std::size_t at : chosenRows(step)) {
                 if (at + 1 >= step.transform.from_row && at < step.transform.to_row) {
                     positions.push_back(at);
                 }
             }
             referenceTransformAt(step, rows, positions);
         },
     .run = runTransform},
    {.key = core::events::CUT_ROWS,
     .draw = [](RowStep& step, StepDraws& random) { drawCopy(step, random, "cut"); },
     .apply = [](RowStep& step, midi::RowList& rows) { referenceCopy(step, rows, true); },
     .run = runPressed},
    {.key = core::events::COPY_ROWS,
     .draw = [](RowStep& step, StepDraws& random) { drawCopy(step, random, "copy"); },
     .apply = [](RowStep& step, midi::RowList& rows) { referenceCopy(step, rows, false); },
     .run = runPressed},
    {.key = core::events::PASTE_ROWS,
     // What the last copy or cut put on the clipboard, or now and then another program's text,
     // after the last selected row.
     .draw =
         [](RowStep& step, StepDraws& random) {
             if (pick(random, 0, 1) == 0) {
                 drawSeveral(step, random);
             }
             if (pick(random, 0, 2) == 0) {
                 drawCopiedText(step, random);
             }
             step.text = step.copied_text ? "paste of text '" + *step.copied_text + "'"
                                          : "paste of the clipboard";
         },
     .apply =
         [](RowStep& step, midi::RowList& rows) {
             if (step.copied_text) {
                 model_clipboard = step.unreadable
                                       ? std::nullopt
                                       : std::optional(midi::parseMidiData(step.copied_bytes));
             }
             if (!model_clipboard || model_clipboard->empty()) {
                 return; // the note that says why nothing was pasted
             }
             const midi::RowList& pasted = *model_clipboard;
             step.popups = 0;
             const auto chosen = chosenInOrder(step);
             const std::size_t at = chosen.empty() ? rows.size() : chosen.back() + 1;
             rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(at), pasted.begin(),
                         pasted.end());
             step.shown_selected = blockFrom(at, pasted.size());
         },
     .run =
         [](RowSoak& soak, const RowStep& step, std::string_view key) {
             if (step.copied_text) {
                 soak.clipboard.putText(*step.copied_text);
             }
             soak.press(key, step.selection);
         }},
};

std::optional<SoakFailure> runRowSoak(const std::vector<StepDraws>& steps) {
    StepLog log(soakSeed());
    RowSoak soak;
    model_clipboard = midi::RowList();
    soak.context.ports = &soak.fake;
    soak.fake.inputs = {"in"};
    // Start with a few rows, markers among them.
    const std::string path =
        soak.card.file("song.srq", {0x90, 60, 100, 0xF8, 0xB3, 7, 90, 0xFA, 0xC1, 5});
    soak.start();
    soak.state.midi.chosen.input = "in";
    soak.select("song.srq");
    midi::RowList reference = soak.state.listbox_data;
    const midi::RowList as_read = reference;
    const RowCommand& delete_row = *std::find_if(
        std::begin(ROW_COMMANDS), std::end(ROW_COMMANDS),
        [](const RowCommand& command) { return command.key == core::events::DELETE_ROW; });

    for (std::size_t at = 0; at < steps.size(); ++at) {
        StepDraws random = steps[at];
        RowStep step = drawSelection(reference.size(), random);
        const RowCommand* command =
            &ROW_COMMANDS[pick<std::size_t>(random, 0, std::size(ROW_COMMANDS) - 1)];
        // Deletes outweigh the rest once the list is long, so it stays small enough to read.
        if (step.count > 60 && pick(random, 0, 1) == 0) {
            command = &delete_row;
        }
        command->draw(step, random);
        command->apply(step, reference);
        std::ostringstream selection_text;
        for (const auto position : step.selection) {
            selection_text << ' ' << position;
        }
        log.add(step.text + ", selection [" + selection_text.str() + " ] of " +
                std::to_string(step.count));

        soak.popups.calls.clear();
        command->run(soak, step, command->key);

        // A list that differs from the file must never be shown as saved.
        const ScriptedPopups& popups = soak.popups;
        const bool shown_as_saved = soak.views.unsaved_changes.empty();
        std::string own = command->check ? command->check(soak, step) : "";
        if (step.shown_selected && soak.views.selected_rows != *step.shown_selected) {
            own += "selected afterwards: " + testing::PrintToString(soak.views.selected_rows) +
                   ", expected " + testing::PrintToString(*step.shown_selected);
        }
        if (soak.state.listbox_data != reference || !popups.answers.empty() ||
            !popups.edited.empty() || !popups.transforms.empty() ||
            popups.calls.size() != step.popups ||
            (shown_as_saved && soak.state.listbox_data != as_read) || !own.empty()) {
            return SoakFailure{at, log.failure() + own + (own.empty() ? "" : "\n") + "rows:\n" +
                                       testing::PrintToString(describe(soak.state.listbox_data)) +
                                       "\nexpected:\n" +
                                       testing::PrintToString(describe(reference)) +
                                       "\npopups: " + testing::PrintToString(popups.calls) +
                                       "\nunsaved changes: '" + soak.views.unsaved_changes + "'"};
        }
    }

    if (reference.empty()) {
        reference.emplace_back(midi::makeCommandRow("last", midi::NOTE_ON, 60, 100, 0));
        soak.state.listbox_data = reference;
    }
    soak.popups.calls.clear();
    soak.press(core::events::SAVE_FILE);
    const auto saved = content(midi::parseMidiData(soak.card.bytes("song.srq")));
    if (!soak.popups.calls.empty() || saved != content(reference) ||
        core::parseMidiFile(path).rows.size() != reference.size() ||
        !soak.views.unsaved_changes.empty()) {
        const std::size_t last = steps.empty() ? 0 : steps.size() - 1;
        return SoakFailure{last, log.failure() + "the saved file differs from the list; popups: " +
                                     testing::PrintToString(soak.popups.calls)};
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

// The entries beside the card, in the folder that holds it.
CardModel outsideOf(const TempCard& card) {
    CardModel all = snapshotOf(card.root());
    std::erase_if(all, [](const auto& entry) { return entry.first.starts_with("card/"); });
    return all;
}

// The editor over a card that is the folder "card" of the temporary folder, so that what lies
// beside the card shows a command that writes outside it; and the port a dump arrives on.
struct FileSoak : CommandHarness {
    ports::FakePorts fake;

    // A model's entry ("Songs/" for a folder, "" for the card's own folder) as the temporary
    // folder names it.
    static std::string onCard(const std::string& relative) {
        const std::string trimmed =
            relative.ends_with('/') ? relative.substr(0, relative.size() - 1) : relative;
        return trimmed.empty() ? "card" : "card/" + trimmed;
    }
    std::string path(const std::string& relative) const { return card.path(onCard(relative)); }
    core::TreeKey key(const std::string& relative) const { return card.key(onCard(relative)); }
};

// What the model expects: the card's entries, and those beside it, which no command changes.
struct FileModel {
    CardModel card;
    CardModel outside;
};

// An entry dropped from another program.
struct Dropped {
    std::string relative; // from the card, as the model names it; from outside, as the
                          // temporary folder does
    bool from_card = false;
};

// One file step: what it drew, and what the model expects of it.
struct FileStep {
    std::size_t number = 0;    // the step's place in the run
    std::string selected;      // "" for the card's own folder
    bool folder = false;       // the selected node is a folder
    std::string base;          // the selected folder, or the selected file's
    std::string target_folder; // where a move or copy goes
    std::string onto;          // the node a drop lands on; "" for the empty space
    std::string into;          // the folder there
    std::string text;          // the step as the log shows it
    std::string answer;        // typed, or Yes or No
    std::vector<Dropped> dropped;
    // A dump received: Done, Cancel, or the port stops and its complete messages are saved or
    // not.
    bool done = false;
    bool stops = false;
    bool save = false;
    const PlayedDump* dump = nullptr;
    bool asks = false;    // the command gets as far as its question
    bool listens = false; // a dump's name is taken and the editor listens for it
};

using FileCommand = SoakCommand<FileSoak, FileStep, FileModel>;

// The node selected, the root or any entry the model holds; a folder to move or copy to; and a
// node a drop lands on, which goes into the folder there.
FileStep drawPlaces(const CardModel& card, StepDraws& random) {
    std::vector<std::string> nodes{""};
    std::vector<std::string> folders{""};
    for (const auto& [relative, bytes] : card) {
        nodes.push_back(relative);
        if (relative.ends_with('/')) {
            folders.push_back(relative);
        }
    }
    FileStep step;
    step.selected = nodes[pick<std::size_t>(random, 0, nodes.size() - 1)];
    step.folder = step.selected.empty() || step.selected.ends_with('/');
    step.base = step.folder ? step.selected : parentOf(step.selected);
    step.target_folder = folders[pick<std::size_t>(random, 0, folders.size() - 1)];
    step.onto = nodes[pick<std::size_t>(random, 0, nodes.size() - 1)];
    step.into = step.onto.empty() || step.onto.ends_with('/') ? step.onto : parentOf(step.onto);
    return step;
}

void runWithItsAnswer(FileSoak& soak, const FileStep& step, std::string_view key) {
    if (step.asks) {
        soak.popups.answers.emplace_back(step.answer);
    }
    soak.press(key);
}

void applyMoveOrCopy(FileStep& step, CardModel& card, bool move) {
    step.asks = !step.folder; // a note asks for a file first
    if (!step.asks) {
        return;
    }
    const std::string to = step.target_folder + nameOf(step.selected);
    const auto file_there = entryAt(card, to);
    if (step.target_folder == step.base || entryAt(card, to + "/") != card.end() ||
        (move && file_there != card.end())) {
        return;
    }
    // A copy replaces the file there, which keeps its own spelling.
    card[file_there == card.end() ? to : file_there->first] = card[step.selected];
    if (move) {
        card.erase(step.selected);
    }
}

void runMoveOrCopy(FileSoak& soak, const FileStep& step, std::string_view key) {
    if (step.asks) {
        soak.popups.answers.emplace_back(soak.path(step.target_folder));
    }
    soak.press(key);
}

// A drop carries what was dragged and where it landed, which a press does not.
void dispatchDrop(FileSoak& soak, const FileStep& step, std::string_view key, core::Drop drop) {
    drop.target_key = step.onto.empty() ? core::TreeKey() : soak.key(step.onto);
    soak.dispatch({std::string(key), {}, {}, std::move(drop)});
}

// The file commands, each as likely as the others.
const FileCommand FILE_COMMANDS[] = {
    {.key = core::events::NEW_FOLDER,
     .draw =
         [](FileStep& step, StepDraws& random) {
             step.answer = FOLDER_NAMES[pick<std::size_t>(random, 0, 7)];
             step.text = "new folder '" + step.answer + "'";
         },
     .apply =
         [](FileStep& step, FileModel& model) {
             step.asks = true;
             const std::string& name = step.answer;
             const std::string in = step.folder ? step.selected : "";
             if (!name.empty() && name != ".." && name.find('/') == std::string::npos &&
                 !exists(model.card, in + name)) {
                 model.card[in + name + "/"] = "";
             }
         },
     .run = runWithItsAnswer},
    {.key = core::events::NEW_FILE,
     .draw =
         [](FileStep& step, StepDraws& random) {
             step.answer = FILE_NAMES[pick<std::size_t>(random, 0, 5)];
             step.text = "new file '" + step.answer + "'";
         },
     .apply =
         [](FileStep& step, FileModel& model) {
             step.asks = step.folder; // a note asks for a folder first
             if (!step.asks) {
                 return;
             }
             const std::string& typed = step.answer;
             const std::string name = typed.ends_with(".srq") ? typed : typed + ".srq";
             if (typed.find('/') == std::string::npos &&
                 !exists(model.card, step.selected + name)) {
                 model.card[step.selected + name] = "";
             }
         },
     .run = runWithItsAnswer},
    {.key = core::events::RENAME_FILE,
     .draw =
         [](FileStep& step, StepDraws& random) {
             step.text = "rename";
             if (step.selected.empty()) {
                 return; // the root is refused before a name is asked
             }
             step.answer = step.folder ? FOLDER_NAMES[pick<std::size_t>(random, 0, 7)]
                                       : FILE_NAMES[pick<std::size_t>(random, 0, 5)];
             step.text += " '" + step.answer + "'";
         },
     .apply =
         [](FileStep& step, FileModel& model) {
             step.asks = !step.selected.empty();
             const std::string& typed = step.answer;
             if (!step.asks || typed.find('/') != std::string::npos) {
                 return;
             }
             const std::string& selected = step.selected;
             if (step.folder) {
                 const std::string to = step.base.empty() ? "" : parentOf(selected);
                 if (typed.empty() || typed == ".." || exists(model.card, to + typed)) {
                     return;
                 }
                 CardModel renamed;
                 for (const auto& [relative, bytes] : model.card) {
                     renamed[relative.starts_with(selected)
                                 ? to + typed + "/" + relative.substr(selected.size())
                                 : relative] = bytes;
                 }
                 model.card = renamed;
             } else {
                 // A name typed without an extension keeps the file's own: a dump stays one.
                 const std::string extension = selected.substr(selected.rfind('.'));
                 const std::string name =
                     typed.find('.') != std::string::npos ? typed : typed + extension;
                 if (!exists(model.card, step.base + name)) {
                     model.card[step.base + name] = model.card[selected];
                     model.card.erase(selected);
                 }
             }
         },
     .run = runWithItsAnswer},
    {.key = core::events::MOVE_FILE,
     .draw = [](FileStep& step,
                StepDraws& /*random*/) { step.text = "move to '" + step.target_folder + "'"; },
     .apply = [](FileStep& step, FileModel& model) { applyMoveOrCopy(step, model.card, true); },
     .run = runMoveOrCopy},
    {.key = core::events::COPY_FILE,
     .draw = [](FileStep& step,
                StepDraws& /*random*/) { step.text = "copy to '" + step.target_folder + "'"; },
     .apply = [](FileStep& step, FileModel& model) { applyMoveOrCopy(step, model.card, false); },
     .run = runMoveOrCopy},
    {.key = core::events::DROP_FILE,
     .draw = [](FileStep& step,
                StepDraws& /*random*/) { step.text = "drag onto '" + step.onto + "'"; },
     .apply =
         [](FileStep& step, FileModel& model) {
             const std::string to = step.into + nameOf(step.selected);
             if (!step.folder && !exists(model.card, to)) {
                 model.card[to] = model.card[step.selected];
                 model.card.erase(step.selected);
             }
         },
     .run =
         [](FileSoak& soak, const FileStep& step, std::string_view key) {
             core::Drop drop;
             drop.dragged_key = soak.key(step.selected);
             dispatchDrop(soak, step, key, std::move(drop));
         }},
    {.key = core::events::DROP_FILES,
     .draw =
         [](FileStep& step, StepDraws& random) {
             step.text = "drop from outside onto '" + step.onto + "':";
             for (std::size_t count = pick<std::size_t>(random, 1, 3); count > 0; --count) {
                 const auto which = pick<std::size_t>(random, 0, 4);
                 // The last choice is the selected entry, dropped from a file manager showing
                 // the card.
                 const bool from_card = which == 4;
                 step.dropped.push_back(
                     {from_card ? step.selected : DROPPED_FROM_OUTSIDE[which], from_card});
                 step.text += " '" + step.dropped.back().relative + "'";
             }
         },
     .apply =
         [](FileStep& step, FileModel& model) {
             for (const Dropped& dropped : step.dropped) {
                 const CardModel& from = dropped.from_card ? model.card : model.outside;
                 const auto source = from.find(dropped.relative);
                 const bool a_file = source != from.end() && !source->first.ends_with('/');
                 const std::string to = step.into + nameOf(dropped.relative);
                 if (a_file && !exists(model.card, to)) {
                     model.card[to] = source->second;
                 }
             }
         },
     .run =
         [](FileSoak& soak, const FileStep& step, std::string_view key) {
             core::Drop drop;
             for (const Dropped& dropped : step.dropped) {
                 drop.paths.push_back(dropped.from_card ? soak.path(dropped.relative)
                                                        : soak.card.path(dropped.relative));
             }
             dispatchDrop(soak, step, key, std::move(drop));
         }},
    {.key = core::events::RECEIVE_SYX_FILE,
     .draw =
         [](FileStep& step, StepDraws& random) {
             step.answer = DUMP_NAMES[pick<std::size_t>(random, 0, 4)];
             const int end = pick(random, 0, 5);
             step.done = end <= 2;
             step.stops = end >= 4;
             step.save = step.done || end == 4;
             step.dump = &PLAYED_DUMPS[pick<std::size_t>(random, 0, 2)];
             step.text = "receive '" + step.answer + "' " +
                         (step.stops ? std::string("stopped by the port, saving answered ") +
                                           (step.save ? "Yes" : "No")
                                     : std::string("answered ") + (step.done ? "Done" : "Cancel"));
         },
     .apply =
         [](FileStep& step, FileModel& model) {
             step.asks = true;
             const std::string& typed = step.answer;
             const bool syx = typed.ends_with(".syx") || typed.ends_with(".SYX");
             const std::string name = syx ? typed : typed + ".syx";
             // Refused before it listens.
             step.listens =
                 typed.find('/') == std::string::npos && !exists(model.card, step.base + name);
             if (step.listens && step.save && !step.dump->saved.empty()) {
                 model.card[step.base + name] = step.dump->saved;
             }
         },
     .run =
         [](FileSoak& soak, const FileStep& step, std::string_view key) {
             ScriptedPopups& popups = soak.popups;
             popups.answers.emplace_back(step.answer);
             if (step.listens) {
                 const std::string port = soak.state.midi.chosen.input;
                 popups.until_done_steps = {
                     [&fake = soak.fake, dump = step.dump, stops = step.stops, port] {
                         fake.play(port, dump->played);
                         if (stops) {
                             fake.vanish(port);
                         }
                     }};
                 if (!step.stops) {
                     popups.until_done_answers.push_back(step.done);
                 } else if (!step.dump->saved.empty()) {
                     popups.answers.emplace_back(step.save ? "Yes" : "No");
                 }
             }
             // As the window runs it: a dump received is then selected.
             soak.press(key);
             if (step.listens && step.stops) {
                 // A port that went stays gone: the instrument comes back as another.
                 const std::string again = "in " + std::to_string(step.number);
                 soak.fake.inputs.push_back(again);
                 soak.state.midi.chosen.input = again;
             }
         }},
    {.key = core::events::DELETE_FILE,
     .draw =
         [](FileStep& step, StepDraws& random) {
             step.answer = pick(random, 0, 3) != 0 ? "Yes" : "No";
             step.text = "delete answered " + step.answer;
         },
     .apply =
         [](FileStep& step, FileModel& model) {
             step.asks = !step.selected.empty(); // the root is refused
             const bool empty_or_file =
                 !step.folder ||
                 std::none_of(model.card.begin(), model.card.end(), [&](const auto& entry) {
                     return entry.first != step.selected && entry.first.starts_with(step.selected);
                 });
             if (step.asks && step.answer == "Yes" && empty_or_file) {
                 model.card.erase(step.selected);
             }
         },
     .run = runWithItsAnswer},
};

std::optional<SoakFailure> runFileSoak(const std::vector<StepDraws>& steps) {
    StepLog log(soakSeed());
    FileSoak soak;
    const TempCard& card = soak.card;
    const fs::path root = card.folder("card");
    card.file("outside/keep.srq", {1, 2, 3});
    card.file("Out/keep.srq", {4});
    card.file("card/Songs/a.srq", {0x90, 60, 100});
    card.file("card/b.srq", {0xC0, 5});
    card.folder("card/Live");
    FileModel model{snapshotOf(root), outsideOf(card)};

    soak.context.ports = &soak.fake;
    soak.fake.inputs = {"in"};
    app::initialiseState(soak.state, soak.key(""));
    soak.state.midi.chosen.input = "in";

    for (std::size_t at = 0; at < steps.size(); ++at) {
        StepDraws random = steps[at];
        FileStep step = drawPlaces(model.card, random);
        step.number = at;
        soak.select(FileSoak::onCard(step.selected));
        soak.popups.calls.clear();
        const FileCommand& command =
            FILE_COMMANDS[pick<std::size_t>(random, 0, std::size(FILE_COMMANDS) - 1)];
        command.draw(step, random);
        command.apply(step, model);
        log.add(step.text + " with '" + step.selected + "' selected");
        command.run(soak, step, command.key);

        const CardModel disk = snapshotOf(root);
        const ScriptedPopups& popups = soak.popups;
        const std::string own = command.check ? command.check(soak, step) : "";
        if (disk != model.card || !popups.answers.empty() || !popups.until_done_answers.empty() ||
            outsideOf(card) != model.outside || !own.empty()) {
            return SoakFailure{at, log.failure() + own + (own.empty() ? "" : "\n") + "card:\n" +
                                       testing::PrintToString(disk) + "\nexpected:\n" +
                                       testing::PrintToString(model.card) +
                                       "\noutside the card:\n" +
                                       testing::PrintToString(outsideOf(card)) +
                                       "\npopups: " + testing::PrintToString(popups.calls)};
        }
    }
    return std::nullopt;
}

TEST(SoakTest, FileCommandsMatchAModelAndStayInsideTheRoot) {
    soak(2'000, runFileSoak);
}

} // namespace
