// The commands of the system exclusive dumps over fake ports, on a card in a temporary folder.
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "command_harness.hpp"
#include "core/events.hpp"
#include "core/paths.hpp"
#include "midi/writer.hpp"
#include "midi_test_support.hpp"
#include "ports/fake_ports.hpp"
#include "skip_on_windows.hpp"
#include "temp_card.hpp"

#include <chrono>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace events = core::events;
using namespace std::chrono_literals;

// These are the complete texts the refusal tests expect. They are string_view constants, so a test
// wraps them in std::string before putting them into an expected PopupCall.
constexpr std::string_view NO_INPUT_CHOSEN =
    "No MIDI input port is chosen: choose one in MIDI Ports...";
constexpr std::string_view NO_OUTPUT_CHOSEN =
    "No MIDI output port is chosen: choose one in MIDI Ports...";

// The three dumps have different lengths, 9, 7 and 6 bytes, 22 together, so a byte count in the
// console or the status line also tells which of them got through. SECOND and THIRD alone, for
// instance, make 13.
const Bytes FIRST = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
const Bytes SECOND = {0xF0, 0x00, 0x20, 0x33, 0x01, 0x10, 0xF7};
const Bytes THIRD = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

// Puts messages end to end with nothing between them, as a dump file holds them. The boundaries
// are lost here, so a command that reads the result has to find them again from the 0xF0 and 0xF7
// bytes.
Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const Bytes& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

// A card with one output "out" and one input "in" offered, both chosen; sends at a pace the
// tests do not wait for.
class SyxCommandsTest : public testing::Test, protected CommandHarness {
protected:
    // The context gets only a pointer to this member. The fixture is made anew for each test, so
    // what was sent, opened or vanished in one test does not reach the next.
    ports::FakePorts fake;

    // The folder is made before start() so that it is there when the tree is first listed. Tests
    // that add files call start() again, and they rely on the ports, the chosen names and the
    // timings set here, or changed since, staying in force after that.
    void SetUp() override {
        card.folder("Patches");
        start();
        fake.outputs = {"out"};
        fake.inputs = {"in"};
        context.ports = &fake;
        state.midi.chosen = {"out", "in"};
        state.midi.send_timings.per_byte = 1us;
        state.midi.send_timings.sysex_pause = 1ms;
    }
    // Builds the expected popups for a test in which every popup is a plain message, in the order
    // given. Comparing the whole list also fails on a popup too many.
    std::vector<PopupCall> messages(std::initializer_list<std::string> texts) const {
        std::vector<PopupCall> calls;
        for (const std::string& text : texts) {
            calls.push_back({"message", text});
        }
        return calls;
    }
};

// ---- Send SYX File

// Each message leaves no sooner than the cable carried the one before and the instrument had its
// pause to store it.
TEST_F(SyxCommandsTest, SendSyxFileSendsEachMessageInOrderPausingAfterEach) {
    // The pace is slowed down so that the gaps between messages can be measured. With the
    // fixture's microsecond per byte, the cable's share of a gap would vanish beside the pause.
    state.midi.send_timings.per_byte = 1ms;
    state.midi.send_timings.sysex_pause = 30ms;
    // Cards and other programs write the extension in capitals too.
    card.file("Patches/BANK.SYX", joined({FIRST, SECOND, THIRD}));
    start();
    select("Patches/BANK.SYX");
    // Selecting a .syx file prints "Cannot edit SYX files". Forgetting that lets the console check
    // below begin with the line of the send itself.
    forget();
    press(events::SEND_SYX_FILE);

    EXPECT_EQ(fake.sent("out"), (std::vector<Bytes>{FIRST, SECOND, THIRD}));
    const auto times = fake.sentAt("out");
    ASSERT_EQ(times.size(), 3U);
    // Each gap depends on the message before it: FIRST has 9 bytes, so 9 + 30 = 39 ms, and SECOND
    // has 7, so 7 + 30 = 37 ms. Only lower bounds are checked, since a busy machine may send later
    // but the command may not send sooner.
    EXPECT_GE(times[1] - times[0], 9 * 1ms + 30ms);
    EXPECT_GE(times[2] - times[1], 7 * 1ms + 30ms);
    EXPECT_EQ(popups.waits, std::vector<std::string>{"Sending 3 system exclusive messages to out"});
    EXPECT_EQ(console.str(), "Send SYX file " + card.path("Patches/BANK.SYX") +
                                 "\n"
                                 "Sent: 3 system exclusive messages, 22 bytes\n");
    EXPECT_TRUE(popups.calls.empty());
}

TEST_F(SyxCommandsTest, SendSyxFileLeavesOutAndCountsWhatIsNoPartOfACompleteMessage) {
    // A stray byte, a note, a clock inside a message, a message cut short by a note, and one
    // unfinished at the end.
    const Bytes file = joined({{0x00},
                               FIRST,
                               {0x90, 0x3C, 0x64},
                               {0xF0, 0x43, 0xF8, 0x01, 0xF7},
                               {0xF0, 0x01, 0x02, 0x80, 0x3C, 0x00},
                               SECOND,
                               {0xF0, 0x43, 0x01}});
    // The file has 34 bytes. Sent are 9 + 4 + 7 = 20: the second message loses the clock 0xF8 and
    // goes out as four bytes. Left out are 14: the stray byte, the note's 3, the clock, the 6 from
    // the cut-short message through the note that cut it, and the 3 unfinished ones.
    card.file("Patches/mixed.syx", file);
    start();
    select("Patches/mixed.syx");
    forget();
    press(events::SEND_SYX_FILE);

    EXPECT_EQ(fake.sent("out"), (std::vector<Bytes>{FIRST, {0xF0, 0x43, 0x01, 0xF7}, SECOND}));
    EXPECT_EQ(console.str(), "Send SYX file " + card.path("Patches/mixed.syx") +
                                 "\n"
                                 "Sent: 3 system exclusive messages, 20 bytes\n"
                                 "Left out: 14 bytes outside system exclusive messages\n");
    EXPECT_TRUE(popups.calls.empty());
}

TEST_F(SyxCommandsTest, SendSyxFileRefusesWithoutADumpAnOutputOrAMessage) {
    card.file("Patches/a.srq", FIRST);
    card.file("Patches/bank.syx", FIRST);
    card.file("Patches/notes.syx", {0x90, 0x3C, 0x64, 0xF0, 0x43, 0x01});
    card.file("Patches/empty.syx");
    card.file("Patches/gone.syx", FIRST);
    start();
    select("Patches/a.srq");
    press(events::SEND_SYX_FILE);
    select("Patches");
    press(events::SEND_SYX_FILE);
    select("Patches/gone.syx");
    // The file goes only after it was selected, so the selection still names it and the refusal
    // has to come from the send's own look at the card.
    std::filesystem::remove(card.path("Patches/gone.syx"));
    press(events::SEND_SYX_FILE);
    select("Patches/notes.syx");
    press(events::SEND_SYX_FILE);
    select("Patches/empty.syx");
    press(events::SEND_SYX_FILE);
    // The output is cleared last, so the refusals before it happen with a usable output chosen and
    // can only be about the selection or the file.
    state.midi.chosen.output.clear();
    select("Patches/bank.syx");
    press(events::SEND_SYX_FILE);

    EXPECT_EQ(popups.calls,
              messages({"You must first select a .syx file.", "You must first select a .syx file.",
                        "No such file or directory: " + card.path("Patches/gone.syx"),
                        "No system exclusive message in " + card.path("Patches/notes.syx"),
                        "No system exclusive message in " + card.path("Patches/empty.syx"),
                        std::string(NO_OUTPUT_CHOSEN)}));
    EXPECT_TRUE(fake.sent("out").empty());
    // What the selections printed, and no send.
    EXPECT_EQ(console.str(), "MIDI commands read: 0\nCannot edit SYX files\nCannot edit SYX files\n"
                             "Cannot edit SYX files\nCannot edit SYX files\n");
}

// A named pipe could keep the window waiting for good: it is refused before it is opened.
TEST_F(SyxCommandsTest, SendSyxFileReadsOnlyARegularFile) {
    // The skip covers the run and the #ifndef below covers the build: mkfifo comes from
    // sys/stat.h, which is included only outside Windows.
    SKIP_ON_WINDOWS(NOT_REGULAR_FILES_ON_WINDOWS);
#ifndef _WIN32
    const std::string pipe = card.path("Patches/pipe.syx");
    // Nothing ever opens the pipe for writing, so a plain open for reading would block and the
    // press below would not return.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    start();
    select("Patches/pipe.syx");
    press(events::SEND_SYX_FILE);
    EXPECT_EQ(popups.calls, messages({"Not a regular file: " + pipe}));
    EXPECT_TRUE(fake.sent("out").empty());
#endif
}

// Cancel ends the pause at once; the console says what went out.
TEST_F(SyxCommandsTest, CancelStopsASendBetweenMessagesAndSaysWhatWasSent) {
    // With an hour between messages the test can end in time only if Cancel interrupts the pause,
    // and a second message cannot slip out first.
    state.midi.send_timings.sysex_pause = std::chrono::hours(1);
    card.file("Patches/bank.syx", joined({FIRST, SECOND, THIRD}));
    start();
    select("Patches/bank.syx");
    forget();
    // The first poll holds the dialog until FIRST has gone out, so the cancel that follows falls
    // into the pause after it and the count is exactly one message. The limit of 10 seconds turns
    // a send that never starts into a failed check instead of a hang.
    popups.each_wait_poll = [this] {
        const auto give_up = std::chrono::steady_clock::now() + 10s;
        while (fake.sent("out").empty() && std::chrono::steady_clock::now() < give_up) {
            std::this_thread::sleep_for(1ms);
        }
    };
    popups.cancel_wait_after_polls = 1;
    press(events::SEND_SYX_FILE);

    EXPECT_EQ(fake.sent("out"), std::vector<Bytes>{FIRST});
    EXPECT_EQ(console.str(), "Send SYX file " + card.path("Patches/bank.syx") +
                                 "\n"
                                 "Sent: 1 system exclusive messages, 9 bytes\n");
    EXPECT_TRUE(popups.calls.empty());
    // The command must not return with its send still counted as running, even though the pause it
    // was in had nearly an hour to go.
    EXPECT_EQ(state.midi.sends_left_running, 0U);
}

// ---- Receive SYX File...

class ReceiveSyxTest : public SyxCommandsTest {
protected:
    // The second start() is needed for the tree to list bank.syx, which did not exist when the
    // base fixture started. The receive tests use this file as a selection, as a name already
    // taken and as a neighbour that must stay untouched.
    void SetUp() override {
        SyxCommandsTest::SetUp();
        card.file("Patches/bank.syx", FIRST);
        start();
    }
    // A step of the dialog: the input plays these messages, one delivery each.
    std::function<void()> plays(std::vector<Bytes> deliveries) {
        // The step runs later, inside the dialog, so it owns its copy of the deliveries. The
        // lambda returns nothing because ASSERT_TRUE needs that. A delivery the input does not
        // accept, as when no one has it open, fails the test and ends this step only.
        return [this, deliveries = std::move(deliveries)] {
            for (const Bytes& delivery : deliveries) {
                ASSERT_TRUE(fake.play("in", delivery));
            }
        };
    }
};

TEST_F(ReceiveSyxTest, DoneSavesTheCompleteMessagesInOrderAndSelectsTheNewFile) {
    select("Patches/bank.syx");
    forget();
    popups.answers = {"new"};
    // Channel messages and real-time bytes between the messages and inside them; the first
    // message comes in three pieces.
    popups.until_done_steps = {
        plays({{0x90, 0x3C, 0x64},
               {0xF0, 0x43, 0x10},
               {0xF8},
               {0x4C, 0x00, 0x00, 0xFE, 0x7E},
               {0x00, 0xF7}}),
        plays({{0xFE}, {0xB0, 0x07, 0x64}, SECOND, {0xF8}, {0x80, 0x3C, 0x00}, THIRD})};
    // True stands for Done and false for Cancel. The answer counts after the steps above have run,
    // so both deliveries are in by then.
    popups.until_done_answers = {true};
    press(events::RECEIVE_SYX_FILE);

    // The command's messages and console lines about a place built from the typed name are
    // compared with card.formed, while the tree's nodes are compared with card.path. A new check
    // has to pick the matching one.
    const std::string path = card.formed("Patches/new.syx");
    EXPECT_EQ(card.bytes("Patches/new.syx"), joined({FIRST, SECOND, THIRD}));
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{
                  {"prompt", "Name for new SYX file in Patches"},
                  {"until done", "Receiving system exclusive messages from in\ninto " + path}}));
    EXPECT_EQ(popups.proposals, std::vector<std::string>{"dump"});
    // One line is shown before the first step and one after each step. The first step completes
    // only FIRST, 9 bytes once the 0xFE inside it is dropped, and the second adds 7 + 6, giving
    // 22.
    EXPECT_EQ(popups.status_lines,
              (std::vector<std::string>{"Received: 0 system exclusive messages, 0 bytes",
                                        "Received: 1 system exclusive messages, 9 bytes",
                                        "Received: 3 system exclusive messages, 22 bytes"}));
    EXPECT_EQ(console.str(), "Receive SYX file " + path +
                                 "\n"
                                 "Received: 3 system exclusive messages, 22 bytes\n"
                                 "Cannot edit SYX files\n");
    EXPECT_EQ(views.tree_nodes_selected_later,
              std::vector<std::string>{card.path("Patches/new.syx")});
    EXPECT_NE(state.treedata.find(card.key("Patches/new.syx")), nullptr)
        << "the tree was listed again";
    EXPECT_FALSE(fake.play("in", FIRST)) << "the input is closed";
}

// Rows just captured and not saved stay in the list, with their undo, when a receive ends the
// capture and writes its dump: the new file is shown in the tree, not opened.
TEST_F(ReceiveSyxTest, RowsNotSavedStayInTheListAndTheNewFileIsOnlyShown) {
    card.file("Patches/take.srq", {0x90, 0x3C, 0x64});
    start();
    select("Patches/take.srq");
    // Starts a capture into the list of take.srq, so that the receive below finds the input in use
    // and the list with a row that is on no card.
    press(events::CAPTURE);
    ASSERT_TRUE(fake.play("in", {0xB0, 0x07, 0x64}));
    // Brings the control change into the list while the capture still runs. The last test of this
    // file leaves this event out, and there stopping the capture takes the row in.
    press(events::CAPTURE_ARRIVED);
    popups.answers = {"new"};
    popups.until_done_steps = {plays({SECOND})};
    popups.until_done_answers = {true};
    console.str("");
    press(events::RECEIVE_SYX_FILE);

    EXPECT_EQ(card.bytes("Patches/new.syx"), SECOND);
    EXPECT_TRUE(views.tree_nodes_selected_later.empty());
    // Revealing replaces selecting here: selecting the new file would open it and put its contents
    // in place of the unsaved rows. The checks after this one confirm that the selection, the rows
    // and the unsaved mark are still those of take.srq.
    EXPECT_EQ(views.tree_nodes_revealed_later,
              std::vector<std::string>{card.path("Patches/new.syx")});
    EXPECT_EQ(state.selected_path, card.key("Patches/take.srq"));
    EXPECT_EQ(midi::encodeRows(state.listbox_data), (Bytes{0x90, 0x3C, 0x64, 0xB0, 0x07, 0x64}));
    EXPECT_EQ(views.unsaved_changes, "Unsaved changes: " + card.path("Patches/take.srq"));
    EXPECT_TRUE(console.str().ends_with("Not opened, to keep the unsaved changes of take.srq: " +
                                        card.path("Patches/new.syx") + "\n"))
        << console.str();
    // The receive must not clear the history: one undo still takes back the captured control
    // change and leaves the 3 bytes that the file had.
    press(events::UNDO);
    EXPECT_EQ(midi::encodeRows(state.listbox_data), (Bytes{0x90, 0x3C, 0x64}));
}

struct ReceivePlace {
    std::string name;
    std::string selected; // relative to the root; empty for the root
    std::string typed;    // the name the person types
    std::string lands_in; // relative to the root
};

const ReceivePlace RECEIVE_PLACES[] = {
    {"selected_folder", "Patches", "dump", "Patches/dump.syx"},
    {"folder_of_selected_file", "Patches/bank.syx", "dump", "Patches/dump.syx"},
    {"root_when_nothing_is_selected", "", "dump", "dump.syx"},
    {"extension_kept", "Patches", "set.syx", "Patches/set.syx"},
    {"extension_in_capitals_kept", "Patches", "SET.SYX", "Patches/SET.SYX"},
    {"another_extension_gets_one", "Patches", "set.srq", "Patches/set.srq.syx"},
};

// ReceiveSyxTest already derives from testing::Test, so the parameter comes from
// WithParamInterface. TestWithParam would bring in a second testing::Test base.
class ReceivePlaceTest : public ReceiveSyxTest, public testing::WithParamInterface<ReceivePlace> {};

TEST_P(ReceivePlaceTest, TheDumpLandsInTheFolderOfTheSelectionUnderTheTypedName) {
    select(GetParam().selected);
    popups.answers = {GetParam().typed};
    popups.until_done_steps = {plays({SECOND})};
    popups.until_done_answers = {true};
    press(events::RECEIVE_SYX_FILE);
    EXPECT_EQ(card.bytes(GetParam().lands_in), SECOND);
    EXPECT_EQ(views.tree_nodes_selected_later,
              std::vector<std::string>{card.path(GetParam().lands_in)});
}

// The last argument gives each case its name. Googletest wants these names unique and made of
// letters, digits and underscores, which a new row must respect.
INSTANTIATE_TEST_SUITE_P(Places, ReceivePlaceTest, testing::ValuesIn(RECEIVE_PLACES),
                         caseName<ReceivePlace>);

TEST_F(ReceiveSyxTest, WhatIsLeftOutOrLostIsSaidInTheConsoleAndTheRestSaved) {
    state.midi.receive_room = 8; // SECOND takes seven bytes; FIRST, nine, cannot fit
    select("Patches");
    popups.answers = {"dump"};
    // The window takes SECOND before THIRD arrives.
    popups.until_done_steps = {
        plays({FIRST, SECOND}),
        plays({{0xF0, 0x01, 0x02}, {0xC0, 0x05}, THIRD, {0xF0, 0x43, 0x01}})};
    popups.until_done_answers = {true};
    press(events::RECEIVE_SYX_FILE);

    EXPECT_EQ(card.bytes("Patches/dump.syx"), joined({SECOND, THIRD}));
    // Each of the other deliveries ends in its own line: FIRST is lost for want of room, {0xF0,
    // 0x01, 0x02} is cut short by the program change after it, and {0xF0, 0x43, 0x01} is still
    // open at Done, which gives the 3 unfinished bytes. None of them counts in the 13 bytes
    // received.
    EXPECT_EQ(console.str(), "Receive SYX file " + card.formed("Patches/dump.syx") +
                                 "\n"
                                 "Received: 2 system exclusive messages, 13 bytes\n"
                                 "Left out: an unfinished system exclusive message, 3 bytes\n"
                                 "Left out: 1 system exclusive messages cut short by another "
                                 "message\n"
                                 "Lost: 1 system exclusive messages: the receive could not keep "
                                 "up\n"
                                 "Cannot edit SYX files\n");
}

// Cancel, a port that stops, and Done with nothing received write nothing and select nothing:
// the empty file that held the name goes again.
struct ReceiveEnd {
    std::string name;
    bool done;     // the answer of the dialog
    // When this is set, the command reports the lost port although the dialog's answer is Done.
    bool vanishes; // the input goes away while the dialog is open
    std::vector<Bytes> played;
    // Appended to the name in the one list of answers, so they serve the questions that come after
    // the dialog, in order.
    std::vector<std::optional<std::string>> answers; // after the name
    // Leaves out the prompt for the name and the dialog itself, which come first in every case and
    // which the test skips.
    std::vector<PopupCall> popups_after_dialog;
    std::string console_after_listening;
};

// Cancel drops two complete messages without a question, while a lost port asks first, but only if
// something complete arrived. The console sums up only in the case of Done: in the others it ends
// with the line that names the file.
const ReceiveEnd RECEIVE_ENDS[] = {
    {"cancel", false, false, {FIRST, SECOND}, {}, {}, ""},
    {"input_gone_and_the_dump_not_wanted",
     true,
     true,
     {FIRST},
     {"No"},
     {{"message", "MIDI port is gone: in"},
      {"yes/no", "Save the 1 received system exclusive message?"}},
     ""},
    {"input_gone_before_a_complete_message",
     true,
     true,
     {{0xF0, 0x43, 0x10}},
     {},
     {{"message", "MIDI port is gone: in"}},
     ""},
    {"nothing_received",
     true,
     false,
     {{0x90, 0x3C, 0x64}, {0xF0, 0x01}},
     {},
     {{"message", "No system exclusive message was received: nothing was written"}},
     "Received: 0 system exclusive messages, 0 bytes\n"
     "Left out: an unfinished system exclusive message, 2 bytes\n"},
};

class ReceiveEndTest : public ReceiveSyxTest, public testing::WithParamInterface<ReceiveEnd> {};

TEST_P(ReceiveEndTest, WritesNothing) {
    select("Patches");
    popups.answers = {"dump"};
    popups.answers.insert(popups.answers.end(), GetParam().answers.begin(),
                          GetParam().answers.end());
    // The messages are played before the input vanishes, so they have arrived when the port is
    // lost. In the reverse order the play would find no input.
    popups.until_done_steps = {plays(GetParam().played), [this] {
                                   if (GetParam().vanishes) {
                                       fake.vanish("in");
                                   }
                               }};
    popups.until_done_answers = {GetParam().done};
    press(events::RECEIVE_SYX_FILE);

    EXPECT_FALSE(std::filesystem::exists(card.path("Patches/dump.syx")));
    // The listing is checked besides the name itself so that a leftover under some other name
    // would show too.
    EXPECT_EQ(card.listing("Patches"), std::vector<std::string>{"bank.syx"});
    const std::vector<PopupCall> after(popups.calls.begin() + 2, popups.calls.end());
    EXPECT_EQ(after, GetParam().popups_after_dialog);
    EXPECT_EQ(console.str(), "Receive SYX file " + card.formed("Patches/dump.syx") + "\n" +
                                 GetParam().console_after_listening);
    EXPECT_TRUE(views.tree_nodes_selected_later.empty());
    // The reserved file came and went within the command, so the tree has nothing new to list.
    EXPECT_EQ(views.tree_refreshes, 0);
}

INSTANTIATE_TEST_SUITE_P(Ends, ReceiveEndTest, testing::ValuesIn(RECEIVE_ENDS),
                         caseName<ReceiveEnd>);

TEST_F(ReceiveSyxTest, RefusesWithoutAnInputOrANewValidName) {
    select("Patches");
    // With no input chosen the refusal comes before the prompt: the expected popups start with the
    // message alone, and no answer is needed for this press.
    state.midi.chosen.input.clear();
    press(events::RECEIVE_SYX_FILE);
    // A chosen input that is not offered is found out only after the name was typed, so this press
    // uses up an answer. The listing at the end shows that the name dump was given up again.
    state.midi.chosen.input = "gone";
    popups.answers = {"dump"};
    press(events::RECEIVE_SYX_FILE);
    state.midi.chosen.input = "in";
    // Four prompts in turn: one cancelled, which ends without a message, one name that is taken
    // once .syx is added, one that leads out of the folder, and an empty one. The loop below must
    // press once for each.
    popups.answers = {std::nullopt, "bank", "../dump", ""};
    for (int name = 0; name < 4; ++name) {
        press(events::RECEIVE_SYX_FILE);
    }
    const std::string taken = card.formed("Patches/bank.syx");
    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{{"message", std::string(NO_INPUT_CHOSEN)},
                                                    {"prompt", "Name for new SYX file in Patches"},
                                                    {"message", "MIDI port not found: gone"},
                                                    {"prompt", "Name for new SYX file in Patches"},
                                                    {"prompt", "Name for new SYX file in Patches"},
                                                    {"message", taken + " already exists."},
                                                    {"prompt", "Name for new SYX file in Patches"},
                                                    {"message", "Not a valid name: ../dump"},
                                                    {"prompt", "Name for new SYX file in Patches"},
                                                    {"message", "Not a valid name: "}}));
    EXPECT_EQ(card.listing("Patches"), std::vector<std::string>{"bank.syx"});
    EXPECT_EQ(card.bytes("Patches/bank.syx"), FIRST);
    // The line "Receive SYX file" belongs to a receive that really listens, so none of these
    // refusals may print it.
    EXPECT_EQ(console.str(), "");
}

// The name is taken before the instrument plays: one the card cannot hold is refused while
// nothing is lost yet.
TEST_F(ReceiveSyxTest, ANameTooLongIsRefusedBeforeListening) {
    SKIP_ON_WINDOWS("Windows counts a name's length in UTF-16 and says so in words of its own");
    select("Patches");
    // 256 bytes with the extension, one more than a name may have (NAME_MAX).
    popups.answers = {std::string(252, 'x')};
    press(events::RECEIVE_SYX_FILE);

    const std::string path = card.formed("Patches/" + std::string(252, 'x') + ".syx");
    // No "until done" entry follows the prompt, which shows that the dialog never opened. The 252
    // typed bytes would fit on their own: it is the 4 of the extension that make the name too
    // long, so the length that counts is that of the finished name.
    EXPECT_EQ(popups.calls, (std::vector<PopupCall>{{"prompt", "Name for new SYX file in Patches"},
                                                    {"message", "File name too long: " + path}}));
    EXPECT_EQ(card.listing("Patches"), std::vector<std::string>{"bank.syx"});
    EXPECT_EQ(console.str(), "");
}

// The name stays taken by an empty file while the instrument plays; a port that stops then
// offers to save the messages that arrived whole.
TEST_F(ReceiveSyxTest, APortThatStopsOffersToSaveTheCompleteMessages) {
    select("Patches");
    // "Yes" answers the question whether to save. No answer is set for the dialog, because the
    // vanished port is what ends the listening.
    popups.answers = {"dump", "Yes"};
    popups.until_done_steps = {plays({FIRST, SECOND, {0xF0, 0x43}}), [this] {
                                   // By now 16 bytes of complete messages have arrived, and the
                                   // file still has none: the dump stays in memory until the end.
                                   // That the file exists is checked separately, since its being
                                   // there is what holds the name.
                                   EXPECT_TRUE(card.bytes("Patches/dump.syx").empty());
                                   EXPECT_TRUE(
                                       std::filesystem::exists(card.path("Patches/dump.syx")));
                                   fake.vanish("in");
                               }};
    press(events::RECEIVE_SYX_FILE);

    const std::string path = card.formed("Patches/dump.syx");
    EXPECT_EQ(card.bytes("Patches/dump.syx"), joined({FIRST, SECOND}));
    EXPECT_EQ(popups.calls,
              (std::vector<PopupCall>{
                  {"prompt", "Name for new SYX file in Patches"},
                  {"until done", "Receiving system exclusive messages from in\ninto " + path},
                  {"message", "MIDI port is gone: in"},
                  {"yes/no", "Save the 2 received system exclusive messages?"}}));
    EXPECT_EQ(console.str(), "Receive SYX file " + path +
                                 "\n"
                                 "Received: 2 system exclusive messages, 16 bytes\n"
                                 "Left out: an unfinished system exclusive message, 2 bytes\n"
                                 "Cannot edit SYX files\n");
    EXPECT_EQ(views.tree_nodes_selected_later,
              std::vector<std::string>{card.path("Patches/dump.syx")});
}

// The card is pulled out while the instrument plays: the messages stay in memory, and a place
// that is taken or cannot be made is refused and asked for again, as is one after a Cancel the
// person takes back.
TEST_F(ReceiveSyxTest, AWriteThatFailsAtDoneKeepsTheDumpForAnotherPlace) {
    // Lies in the root and not in Patches, because Patches is removed with everything in it while
    // the dialog is open.
    card.file("taken.syx", THIRD);
    select("Patches");
    // Prompts, save dialogs and yes/no questions draw on this one list in the order they appear,
    // and plain messages take nothing from it. Six answers serve one prompt, four save dialogs and
    // one question.
    popups.answers = {"dump",
                      card.path("taken.syx"),  // refused: taken
                      card.path("gone/x.syx"), // refused: no such folder
                      std::nullopt,            // Cancel...
                      "No",                    // ...taken back
                      card.path("saved")};     // the extension is added
    // The messages come first and the folder goes second, so the write at Done fails with 16 bytes
    // already received.
    popups.until_done_steps = {plays({FIRST, SECOND}),
                               [this] { std::filesystem::remove_all(card.path("Patches")); }};
    popups.until_done_answers = {true};
    press(events::RECEIVE_SYX_FILE);

    const std::string path = card.formed("Patches/dump.syx");
    const std::string gone = card.path("gone/x.syx");
    EXPECT_EQ(card.bytes("saved.syx"), joined({FIRST, SECOND}));
    EXPECT_EQ(card.bytes("taken.syx"), THIRD);
    const std::vector<PopupCall> after(popups.calls.begin() + 2, popups.calls.end());
    EXPECT_EQ(after, (std::vector<PopupCall>{
                         {"message", "No such file or directory: " + path},
                         {"save file", "Save the received SYX file"},
                         {"message", card.path("taken.syx") + " already exists."},
                         {"save file", "Save the received SYX file"},
                         {"message", "No such file or directory: " + gone},
                         {"save file", "Save the received SYX file"},
                         {"yes/no", "Discard the 2 received system exclusive messages?"},
                         {"save file", "Save the received SYX file"}}));
    // Each save dialog proposes the place last tried: first the reserved path, then each refused
    // one. The cancel names no place, so the dialog after it proposes gone/x.syx again.
    EXPECT_EQ(popups.save_proposals,
              (std::vector<std::string>{path, card.path("taken.syx"), gone, gone}));
    // The receive is summed up once, however many places are refused. Only the place that worked
    // gets a "Save SYX file" line, with the extension added to the typed name.
    EXPECT_EQ(console.str(), "Receive SYX file " + path +
                                 "\n"
                                 "Received: 2 system exclusive messages, 16 bytes\n"
                                 "Save SYX file " +
                                 card.path("saved.syx") + "\nCannot edit SYX files\n");
    EXPECT_EQ(views.tree_nodes_selected_later, std::vector<std::string>{card.path("saved.syx")});
    EXPECT_NE(state.treedata.find(card.key("saved.syx")), nullptr) << "the tree was listed again";
}

TEST_F(ReceiveSyxTest, DiscardingADumpThatCouldNotBeWrittenLeavesNothing) {
    select("Patches");
    // The missing answer cancels the save dialog and "Yes" confirms the discard. Both are needed,
    // since a cancel alone leads back to the save dialog.
    popups.answers = {"dump", std::nullopt, "Yes"};
    popups.until_done_steps = {plays({FIRST}),
                               [this] { std::filesystem::remove_all(card.path("Patches")); }};
    popups.until_done_answers = {true};
    press(events::RECEIVE_SYX_FILE);

    // Patches was the only entry in the root and the step removed it, so an empty listing means
    // that the command neither made the folder again nor wrote the dump elsewhere.
    EXPECT_TRUE(card.listing().empty());
    // Skips three popups: the prompt, the dialog and the message about the failed write, whose
    // text the test before this one checks.
    const std::vector<PopupCall> after(popups.calls.begin() + 3, popups.calls.end());
    EXPECT_EQ(after, (std::vector<PopupCall>{
                         {"save file", "Save the received SYX file"},
                         {"yes/no", "Discard the 1 received system exclusive message?"}}));
    EXPECT_TRUE(views.tree_nodes_selected_later.empty());
}

// Only the empty file made for the name is ours: what another program wrote there meanwhile
// stays, and the dump goes where the person says.
TEST_F(ReceiveSyxTest, AFileAnotherProgramPutInTheReservedNameStays) {
    select("Patches");
    popups.answers = {"dump", card.path("Patches/other.syx")};
    // The other program's write is played by putting THIRD into dump.syx after the command
    // reserved it and before Done. The file is then no longer empty, and the name is refused with
    // the same words as one that was taken from the start.
    popups.until_done_steps = {plays({FIRST}), [this] { card.file("Patches/dump.syx", THIRD); }};
    popups.until_done_answers = {true};
    press(events::RECEIVE_SYX_FILE);

    EXPECT_EQ(card.bytes("Patches/dump.syx"), THIRD);
    EXPECT_EQ(card.bytes("Patches/other.syx"), FIRST);
    const std::vector<PopupCall> after(popups.calls.begin() + 2, popups.calls.end());
    EXPECT_EQ(after, (std::vector<PopupCall>{
                         {"message", card.formed("Patches/dump.syx") + " already exists."},
                         {"save file", "Save the received SYX file"}}));
    EXPECT_EQ(views.tree_nodes_selected_later,
              std::vector<std::string>{card.path("Patches/other.syx")});
}

// A receive takes the input a capture listens to: the capture stops first, keeping its rows as
// one undo step, and the receive hears the input.
TEST_F(ReceiveSyxTest, ARunningCaptureStopsFirstAndKeepsItsRows) {
    card.file("Patches/a.srq", {0xC0, 0x01});
    start();
    select("Patches/a.srq");
    forget();
    press(events::CAPTURE);
    // That the play succeeds shows that the capture has the input open, so the receive has to take
    // it over.
    ASSERT_TRUE(fake.play("in", {0x90, 0x3C, 0x64}));
    popups.answers = {"dump"};
    popups.until_done_steps = {plays({SECOND})};
    popups.until_done_answers = {true};
    press(events::RECEIVE_SYX_FILE);

    EXPECT_FALSE(state.midi.capture);
    // One row from the file, the program change, and one captured note. SECOND is in the dump
    // alone, so nothing played after the capture stopped reached the list.
    EXPECT_EQ(state.listbox_data.size(), 2U);
    EXPECT_TRUE(state.history.canUndo());
    EXPECT_EQ(card.bytes("Patches/dump.syx"), SECOND);
    // The order of the lines shows that the capture ended before the receive began. Only the start
    // is compared: what the receive prints afterwards is the matter of the tests above.
    EXPECT_TRUE(
        console.str().starts_with("Capture from MIDI input in\n"
                                  "Capture stopped: 1 rows, 0 system exclusive messages left out\n"
                                  "Receive SYX file "));
}

} // namespace
