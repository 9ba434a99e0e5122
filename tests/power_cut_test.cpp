// Every command that writes to the card, run over a small card on a file system where the power
// can go at any operation (tests/cards/power_cut_fs.cpp, whose program tests/cards/power_cuts.sh
// names in POWER_CUT_FS): once through, counting the operations the command makes, then once with
// the power cut at each of them. What the device kept must then be the card as it was or as the
// command leaves it, nothing less, and nothing else but hidden temporaries; and wherever the
// command showed no error, the run that went through included, exactly what it left. Each mode of
// the file system runs: written bytes kept only once their file is flushed, and folder changes
// too only once their folder is.
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "command_harness.hpp"
#include "core/events.hpp"
#include "core/files.hpp"
#include "ports/fake_ports.hpp"
#include "temp_card.hpp"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace events = core::events;
using Bytes = std::vector<std::uint8_t>;

// What a drive holds: "syx/Songs/" for a folder, "syx/Songs/a.srq" with its bytes for a file;
// the entries of the second drive, where there is one, start with "far:".
using Snapshot = std::map<std::string, std::string>;

constexpr std::string_view FAR_DRIVE = "far:";

void addEntries(Snapshot& snapshot, const fs::path& root, std::string_view prefix) {
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string relative =
            std::string(prefix) + entry.path().lexically_relative(root).generic_string();
        if (entry.is_directory()) {
            snapshot[relative + "/"] = "";
        } else {
            std::ifstream in(entry.path(), std::ios::binary);
            snapshot[relative] = {std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
        }
    }
}

// Whether an entry is a hidden temporary or lies in one.
bool inHiddenTemporary(const std::string& relative) {
    const fs::path path(relative.substr(relative.starts_with(FAR_DRIVE) ? FAR_DRIVE.size() : 0));
    return std::any_of(path.begin(), path.end(), [](const fs::path& part) {
        return core::isHiddenTemporaryName(part.string());
    });
}

Snapshot withoutTemporaries(Snapshot snapshot) {
    std::erase_if(snapshot, [](const auto& entry) { return inHiddenTemporary(entry.first); });
    return snapshot;
}

std::string show(const Snapshot& snapshot) {
    std::ostringstream text;
    for (const auto& [name, bytes] : snapshot) {
        text << "  " << name;
        if (!name.ends_with('/')) {
            text << " =" << std::hex << std::setfill('0');
            for (const char byte : bytes) {
                text << ' ' << std::setw(2) << (static_cast<unsigned>(byte) & 0xFFU);
            }
            text << std::dec;
        }
        text << '\n';
    }
    return text.str();
}

// ---- the file system's process

enum class Mode { Data, Folders };

const char* modeName(Mode mode) {
    return mode == Mode::Data ? "data" : "folders";
}

// A drive: the folder that holds what its device keeps, and where it is mounted.
struct Drive {
    fs::path lower;
    fs::path mount_point;
};

struct Mounted {
    pid_t pid = -1;
    fs::path mount_point;
    fs::path report;
};

std::string systemError(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

// Starts the file system over the drive and waits until it serves: the reason when it could not.
std::string mountDrive(const std::string& program, const Drive& drive, Mode mode, std::uint64_t cut,
                       Mounted& mounted) {
    mounted.mount_point = drive.mount_point;
    mounted.report = drive.lower.string() + ".report";
    // Names compare as on a card's FAT file system.
    std::vector<std::string> arguments = {program,
                                          "--lower",
                                          drive.lower.string(),
                                          "--cut",
                                          std::to_string(cut),
                                          "--report",
                                          mounted.report.string(),
                                          "--ready-fd",
                                          "3",
                                          "--fold-case"};
    if (mode == Mode::Folders) {
        arguments.emplace_back("--folders-wait");
    }
    arguments.push_back(drive.mount_point.string());
    std::vector<char*> argv;
    for (auto& argument : arguments) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return systemError("pipe", errno);
    }
    // Above 3, so that the child's dup2 onto 3 clears close-on-exec.
    const int writer = ::fcntl(ends[1], F_DUPFD_CLOEXEC, 10);
    ::close(ends[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, writer, 3);
    const int spawned =
        posix_spawn(&mounted.pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(writer);
    if (spawned != 0) {
        ::close(ends[0]);
        return systemError("cannot start " + program, spawned);
    }
    // One byte once it serves; the end of the pipe when it stopped before.
    pollfd ready{ends[0], POLLIN, 0};
    char byte = 0;
    const bool served = ::poll(&ready, 1, 10'000) == 1 && ::read(ends[0], &byte, 1) == 1;
    ::close(ends[0]);
    if (served) {
        return "";
    }
    ::kill(mounted.pid, SIGKILL);
    ::waitpid(mounted.pid, nullptr, 0);
    mounted.pid = -1;
    return "power_cut_fs could not mount " + drive.mount_point.string() +
           " (its standard error says why)";
}

// The look at the control name from which the file system counts operations.
void startCounting(const Mounted& mounted) {
    struct stat status {};
    ::stat((mounted.mount_point / ".power-cut-start").c_str(), &status);
}

// Unmounts the drive, which ends its file system; the operations it counted.
std::uint64_t unmountDrive(Mounted& mounted) {
    if (mounted.pid < 0) {
        return 0;
    }
    // A worker thread of the command (the backup's) may close its last file a moment after the
    // command returned: the mount is busy until then.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int refused = 0;
    while (::umount2(mounted.mount_point.c_str(), 0) != 0) {
        refused = errno;
        if (refused != EBUSY || std::chrono::steady_clock::now() > deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        refused = 0;
    }
    if (refused != 0) {
        ADD_FAILURE() << systemError("umount " + mounted.mount_point.string(), refused);
        ::umount2(mounted.mount_point.c_str(), MNT_DETACH);
    }
    int status = 0;
    ::waitpid(mounted.pid, &status, 0);
    mounted.pid = -1;
    std::ifstream in(mounted.report);
    std::string word;
    std::uint64_t operations = 0;
    in >> word >> operations;
    std::string faults((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0 && word == "operations")
        << "power_cut_fs ended with status " << status << faults;
    return operations;
}

// ---- the commands

const Bytes SONG = {0x90, 0x3C, 0x64, 0xB0, 0x07, 0x5A};
const Bytes DUMP = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
// One track: a note on and its note off.
const Bytes TUNE_MID = {'M',  'T',  'h',  'd',  0,    0,    0,    6,    0,    0,   0,    1,
                        0,    0x60, 'M',  'T',  'r',  'k',  0,    0,    0,    12,  0x00, 0x90,
                        0x40, 0x7F, 0x60, 0x80, 0x40, 0x00, 0x00, 0xFF, 0x2F, 0x00};

void writeFile(const fs::path& path, const Bytes& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// The card every command starts from, and the folder of the other drive.
void makeCard(const fs::path& card) {
    writeFile(card / "syx/Songs/a.srq", SONG);
    writeFile(card / "syx/Songs/b.srq", {0xC0, 0x05});
    writeFile(card / "syx/Songs/a.mid", {'o', 'l', 'd'});
    writeFile(card / "syx/Other/a.srq", {0x80, 0x3C, 0x00});
}

void makeFarDrive(const fs::path& far) {
    fs::create_directories(far / "Far");
}

// Where a command runs: the card's syx folder, a folder on the other drive, and a folder on
// the computer's disk, which the power cut never reaches.
struct Places {
    std::string card;
    std::string far;
    std::string outside;
};

// A command's run through the window's dispatch, with the popups scripted, the editor started
// on the card's syx folder.
class CommandRun : public CommandHarness {
public:
    CommandRun(Places places, std::function<void()> start_counting)
        : places_(std::move(places)), start_counting_(std::move(start_counting)) {
        start(places_.card);
    }

    const Places& places() const { return places_; }

    // From here on, the operations are the command's, and so is the console.
    void begin() {
        start_counting_();
        console.str("");
    }

    ports::FakePorts ports;

private:
    Places places_;
    std::function<void()> start_counting_;
};

// How what a drive kept is judged.
enum class Judge {
    AsItWasOrAsLeft, // the card as it was or as the command leaves it
    Receive,         // also: the empty file that holds the dump's name while it listens
    Move,            // also: the file on both drives, before the card keeps its removal
    Backup,          // the card as it was; beside it no copy, a complete one or one marked so
};

struct PowerCutCommand {
    std::string name;
    std::string caption;
    bool far_drive = false;
    Judge judge = Judge::AsItWasOrAsLeft;
    std::function<void(CommandRun&)> run;
    // It says a failure in the console, after the one line it starts with, not in a popup.
    bool fails_in_console = false;
};

const PowerCutCommand COMMANDS[] = {
    {"save_file", "Save File", false, Judge::AsItWasOrAsLeft,
     [](CommandRun& run) {
         run.select("Songs/a.srq");
         run.state.listbox_data.push_back(run.state.listbox_data.front());
         run.begin();
         run.press(events::SAVE_FILE);
     }},
    {"new_file", "New File", false, Judge::AsItWasOrAsLeft,
     [](CommandRun& run) {
         run.select("Songs");
         run.popups.answers = {"new"};
         run.begin();
         run.press(events::NEW_FILE);
     }},
    {"copy", "Copy", false, Judge::AsItWasOrAsLeft,
     [](CommandRun& run) {
         run.select("Songs/a.srq");
         run.popups.answers = {run.key("Other").text()}; // in the place of another a.srq
         run.begin();
         run.press(events::COPY_FILE);
     }},
    {"move_to_another_drive", "Move to another drive", true, Judge::Move,
     [](CommandRun& run) {
         run.select("Songs/a.srq");
         run.popups.answers = {run.places().far};
         run.begin();
         run.press(events::MOVE_FILE);
     }},
    {"rename", "Rename", false, Judge::AsItWasOrAsLeft,
     [](CommandRun& run) {
         run.select("Songs/a.srq");
         run.popups.answers = {"renamed"};
         run.begin();
         run.press(events::RENAME_FILE);
     }},
    {"rename_letter_case", "Rename, letter case only", false, Judge::AsItWasOrAsLeft,
     [](CommandRun& run) {
         run.select("Songs/a.srq");
         run.popups.answers = {"A"};
         run.begin();
         run.press(events::RENAME_FILE);
     }},
    {"import_midi_file", "Import MIDI File", false, Judge::AsItWasOrAsLeft,
     [](CommandRun& run) {
         run.select("Songs");
         run.popups.answers = {run.places().outside + "/tune.mid"};
         run.begin();
         run.press(events::IMPORT_MIDI_FILE);
     }},
    {"export_as_midi_file", "Export as MIDI File", false, Judge::AsItWasOrAsLeft,
     [](CommandRun& run) {
         run.select("Songs/a.srq");
         run.popups.answers = {run.key("Songs/a.mid").text()}; // in the place of an older export
         run.begin();
         run.press(events::EXPORT_MIDI_FILE);
     }},
    {"receive_syx_file", "Receive SYX File", false, Judge::Receive,
     [](CommandRun& run) {
         run.ports.inputs = {"in"};
         run.context.ports = &run.ports;
         run.state.midi.chosen.input = "in";
         run.select("Songs");
         // Where the card fails the save: no other place, and the dump discarded.
         run.popups.answers = {"dump", std::nullopt, "Yes"};
         run.popups.until_done_steps = {[&run] { ASSERT_TRUE(run.ports.play("in", DUMP)); }};
         run.popups.until_done_answers = {true};
         run.begin();
         run.press(events::RECEIVE_SYX_FILE);
     }},
    {"new_folder", "New Folder", false, Judge::AsItWasOrAsLeft,
     [](CommandRun& run) {
         run.select("Songs");
         run.popups.answers = {"Live"};
         run.begin();
         run.press(events::NEW_FOLDER);
     },
     true},
    {"delete_file", "Delete File", false, Judge::AsItWasOrAsLeft,
     [](CommandRun& run) {
         run.select("Songs/a.srq");
         run.popups.answers = {"Yes"};
         run.begin();
         run.press(events::DELETE_FILE);
     },
     true},
    {"back_up_card", "Back Up Card", true, Judge::Backup,
     [](CommandRun& run) {
         run.popups.answers = {run.places().far};
         run.begin();
         run.press(events::BACK_UP_CARD);
     }},
};

// ---- judging what the drives kept

struct Verdict {
    std::string problem; // empty when the drives hold what they may
    bool twice = false;  // a moved file kept on both drives
};

Snapshot onDrive(const Snapshot& snapshot, bool far) {
    Snapshot part;
    for (const auto& [name, bytes] : snapshot) {
        if (name.starts_with(FAR_DRIVE) == far) {
            part.emplace(name, bytes);
        }
    }
    return part;
}

// The other drive after a backup: no copy, or one folder at the top of its Far folder named as
// a backup, holding every entry of the card whole; or, when its name says it is incomplete,
// some of them, each whole.
std::string judgeBackup(const Snapshot& card, const Snapshot& far, bool said_done) {
    std::map<std::string, Snapshot> copies;
    for (const auto& [name, bytes] : far) {
        const std::string inside = name.substr(FAR_DRIVE.size() + std::string("Far/").size());
        if (inside.empty()) {
            continue;
        }
        const auto slash = inside.find('/');
        const std::string copy = inside.substr(0, slash);
        if (slash + 1 < inside.size()) {
            copies[copy].emplace(inside.substr(slash + 1), bytes);
        } else {
            copies[copy];
        }
    }
    if (copies.empty()) {
        return said_done ? "no backup was kept" : "";
    }
    if (copies.size() > 1) {
        return "more than one backup";
    }
    const auto& [copy, held] = *copies.begin();
    if (!copy.starts_with("syx backup ")) {
        return "a backup named " + copy;
    }
    const bool incomplete = copy.ends_with(" (incomplete)");
    if (said_done && incomplete) {
        return "the backup is marked incomplete";
    }
    // A copy of the card's syx folder, the editor's root.
    Snapshot syx;
    for (const auto& [name, bytes] : card) {
        if (name.starts_with("syx/") && name != "syx/") {
            syx.emplace(name.substr(4), bytes);
        }
    }
    for (const auto& [name, bytes] : held) {
        const auto original = syx.find(name);
        if (original == syx.end() || original->second != bytes) {
            return "the backup holds " + name + " otherwise than the card";
        }
    }
    if (!incomplete && held != syx) {
        return "the backup " + copy + " is not marked incomplete but lacks entries of the card";
    }
    return "";
}

// A command that showed no error said it was done: then the drives must hold what it left.
Verdict judge(Judge kind, const Snapshot& before, const Snapshot& after, const Snapshot& kept,
              bool said_done) {
    if (kind == Judge::Backup) {
        const Snapshot card = onDrive(kept, false);
        if (card != onDrive(before, false)) {
            return {"the card changed"};
        }
        return {judgeBackup(card, withoutTemporaries(onDrive(kept, true)), said_done)};
    }
    if (said_done) {
        return {kept == after ? "" : "the command said it was done, but the drives kept otherwise"};
    }
    const Snapshot shown = withoutTemporaries(kept);
    if (shown == before || shown == after) {
        return {};
    }
    if (kind == Judge::Receive) {
        Snapshot reserved = after;
        for (auto& [name, bytes] : reserved) {
            if (!before.contains(name)) {
                bytes.clear();
            }
        }
        if (shown == reserved) {
            return {};
        }
    }
    if (kind == Judge::Move) {
        Snapshot twice = onDrive(before, false);
        twice.merge(onDrive(after, true));
        if (shown == twice) {
            return {"", true};
        }
    }
    return {"the drives kept neither the card as it was nor as the command leaves it"};
}

// ---- the runs

struct Tally {
    std::string command;
    std::string mode;
    std::string cut_on;
    std::uint64_t points = 0;
    std::uint64_t lost = 0;
    std::uint64_t twice = 0;
};

std::vector<Tally>& tallies() {
    static std::vector<Tally> all;
    return all;
}

// Prints what was tried once every case has run.
class TallyPrinter : public testing::Environment {
public:
    void TearDown() override {
        if (tallies().empty()) {
            return;
        }
        std::cout << "\nPower cuts: the points tried per command, mode of the file system and "
                     "drive whose power went\n";
        std::cout << std::left << std::setw(28) << "command" << std::setw(9) << "mode"
                  << std::setw(11) << "cut on" << std::right << std::setw(7) << "points"
                  << std::setw(6) << "lost" << std::setw(7) << "twice" << '\n';
        for (const Tally& tally : tallies()) {
            std::cout << std::left << std::setw(28) << tally.command << std::setw(9) << tally.mode
                      << std::setw(11) << tally.cut_on << std::right << std::setw(7) << tally.points
                      << std::setw(6) << tally.lost << std::setw(7) << tally.twice << '\n';
        }
    }
};

const auto* const TALLY_PRINTER = testing::AddGlobalTestEnvironment(new TallyPrinter);

class PowerCutTest : public testing::TestWithParam<std::tuple<PowerCutCommand, Mode>> {
protected:
    void SetUp() override {
        const char* program = std::getenv("POWER_CUT_FS");
        if (program == nullptr) {
            GTEST_SKIP() << "POWER_CUT_FS is not set: run through tests/cards/power_cuts.sh";
        }
        program_ = program;
        work_ = fs::temp_directory_path() / ("power_cuts" + cardNumber());
        fs::create_directories(work_);
        writeFile(work_ / "outside/tune.mid", TUNE_MID);
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(work_, ignored);
    }

    Drive drive(const std::string& name) const {
        return {work_ / (name + ".lower"), work_ / (name + ".mount")};
    }

    // The command on plain folders: what it leaves.
    Snapshot reference() {
        const PowerCutCommand& command = std::get<0>(GetParam());
        const fs::path card = work_ / "plain/card";
        const fs::path far = work_ / "plain/far";
        makeCard(card);
        makeFarDrive(far);
        {
            CommandRun run(
                {(card / "syx").string(), (far / "Far").string(), (work_ / "outside").string()},
                [] {});
            command.run(run);
            for (const auto& call : run.popups.calls) {
                EXPECT_NE(call.kind, "message") << call;
            }
        }
        Snapshot left;
        addEntries(left, card, "");
        if (command.far_drive) {
            addEntries(left, far, FAR_DRIVE);
        }
        return left;
    }

    struct Outcome {
        Snapshot kept;
        bool said_done = false; // no error was shown
        std::uint64_t card_operations = 0;
        std::uint64_t far_operations = 0;
    };

    // One run on fresh drives, the power cut at that operation of the card or of the other
    // drive (0: at unmount only, once the command is over).
    std::optional<Outcome> runOnce(std::uint64_t card_cut, std::uint64_t far_cut) {
        const auto& [command, mode] = GetParam();
        const Drive card = drive("card");
        const Drive far = drive("far");
        for (const Drive& each : {card, far}) {
            fs::remove_all(each.lower);
            fs::create_directories(each.lower);
            fs::create_directories(each.mount_point);
        }
        makeCard(card.lower);
        makeFarDrive(far.lower);
        Mounted card_mount;
        Mounted far_mount;
        bool said_done = false;
        std::string refused = mountDrive(program_, card, mode, card_cut, card_mount);
        if (refused.empty() && command.far_drive) {
            refused = mountDrive(program_, far, mode, far_cut, far_mount);
        }
        if (!refused.empty()) {
            unmountDrive(card_mount);
            ADD_FAILURE() << refused;
            return std::nullopt;
        }
        {
            CommandRun run({(card.mount_point / "syx").string(), (far.mount_point / "Far").string(),
                            (work_ / "outside").string()},
                           [&] {
                               startCounting(card_mount);
                               if (command.far_drive) {
                                   startCounting(far_mount);
                               }
                           });
            command.run(run);
            said_done = std::none_of(run.popups.calls.begin(), run.popups.calls.end(),
                                     [](const PopupCall& call) { return call.kind == "message"; });
            const std::string console = run.console.str();
            if (command.fails_in_console && std::count(console.begin(), console.end(), '\n') > 1) {
                said_done = false;
            }
        }
        Outcome outcome;
        outcome.said_done = said_done;
        outcome.card_operations = unmountDrive(card_mount);
        outcome.far_operations = unmountDrive(far_mount);
        addEntries(outcome.kept, card.lower, "");
        if (command.far_drive) {
            addEntries(outcome.kept, far.lower, FAR_DRIVE);
        }
        return outcome;
    }

    std::string program_;
    fs::path work_;
};

TEST_P(PowerCutTest, LeavesTheOldStateOrTheNewOneNeverLess) {
    const auto& [command, mode] = GetParam();
    Snapshot before;
    makeCard(work_ / "before");
    makeFarDrive(work_ / "before far");
    addEntries(before, work_ / "before", "");
    if (command.far_drive) {
        addEntries(before, work_ / "before far", FAR_DRIVE);
    }
    const Snapshot after = command.judge == Judge::Backup ? Snapshot() : reference();

    const auto through = runOnce(0, 0);
    ASSERT_TRUE(through);
    Tally card_tally{command.caption, modeName(mode), "card"};
    Tally far_tally{command.caption, modeName(mode), "far drive"};
    ASSERT_TRUE(through->said_done) << "the command failed without a power cut";
    const auto check = [&](const Outcome& outcome, Tally& tally, const std::string& point) {
        ++tally.points;
        const Verdict verdict =
            judge(command.judge, before, after, outcome.kept, outcome.said_done);
        tally.twice += verdict.twice ? 1 : 0;
        if (!verdict.problem.empty()) {
            ++tally.lost;
            ADD_FAILURE() << point
                          << (outcome.said_done ? " (no error shown)" : " (an error shown)") << ": "
                          << verdict.problem << "\nkept:\n"
                          << show(outcome.kept) << "as it was:\n"
                          << show(before) << "as the command leaves it:\n"
                          << show(after);
        }
    };
    check(*through, card_tally, "the power went after the command");
    EXPECT_GT(through->card_operations, 0U);
    for (std::uint64_t cut = 1; cut <= through->card_operations; ++cut) {
        if (const auto outcome = runOnce(cut, 0)) {
            check(*outcome, card_tally,
                  "the card's power went at operation " + std::to_string(cut) + " of " +
                      std::to_string(through->card_operations));
        }
    }
    tallies().push_back(card_tally);
    if (command.far_drive) {
        for (std::uint64_t cut = 1; cut <= through->far_operations; ++cut) {
            if (const auto outcome = runOnce(0, cut)) {
                check(*outcome, far_tally,
                      "the far drive's power went at operation " + std::to_string(cut) + " of " +
                          std::to_string(through->far_operations));
            }
        }
        tallies().push_back(far_tally);
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, PowerCutTest,
                         testing::Combine(testing::ValuesIn(COMMANDS),
                                          testing::Values(Mode::Data, Mode::Folders)),
                         [](const testing::TestParamInfo<PowerCutTest::ParamType>& names) {
                             return std::get<0>(names.param).name + "_" +
                                    modeName(std::get<1>(names.param));
                         });

void PrintTo(const PowerCutCommand& command, std::ostream* out) {
    *out << command.name;
}

} // namespace
