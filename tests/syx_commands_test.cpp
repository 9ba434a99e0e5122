// The commands of the system exclusive dumps over fake ports, on a card in a temporary folder.
#include "app/dispatch.hpp"
#include "app/startup.hpp"
#include "core/events.hpp"
#include "handler_harness.hpp"
#include "midi_test_support.hpp"
#include "ports/fake_ports.hpp"
#include "skip_on_windows.hpp"
#include "temp_card.hpp"

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace events = core::events;
using namespace std::chrono_literals;

constexpr std::string_view NO_OUTPUT_CHOSEN =
    "No MIDI output port is chosen: choose one in MIDI Ports...";

const Bytes FIRST = {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7};
const Bytes SECOND = {0xF0, 0x00, 0x20, 0x33, 0x01, 0x10, 0xF7};
const Bytes THIRD = {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7};

Bytes joined(std::initializer_list<Bytes> parts) {
    Bytes bytes;
    for (const Bytes& part : parts) {
        bytes.insert(bytes.end(), part.begin(), part.end());
    }
    return bytes;
}

// A card with one output "out" and one input "in" offered, both chosen; sends at a pace the
// tests do not wait for.
class SyxCommandsTest : public testing::Test, protected HandlerHarness {
protected:
    ports::FakePorts fake;
    TempCard card;

    void SetUp() override {
        card.folder("Patches");
        app::initialiseState(state, card.rootKey());
        fake.outputs = {"out"};
        fake.inputs = {"in"};
        context.ports = &fake;
        state.midi.chosen = {"out", "in"};
        state.midi.send_timings.per_byte = 1us;
        state.midi.send_timings.sysex_pause = 1ms;
    }
    void select(const std::string& relative, const char* type = "file") {
        state.selected_type = {type};
        state.selected_path = relative.empty() ? card.rootKey() : card.key(relative);
    }
    void press(std::string_view key) { app::dispatch(context, {std::string(key), {}, {}}); }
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
    state.midi.send_timings.per_byte = 1ms;
    state.midi.send_timings.sysex_pause = 30ms;
    // Cards and other programs write the extension in capitals too.
    select("Patches/BANK.SYX");
    card.file("Patches/BANK.SYX", joined({FIRST, SECOND, THIRD}));
    press(events::SEND_SYX_FILE);

    EXPECT_EQ(fake.sent("out"), (std::vector<Bytes>{FIRST, SECOND, THIRD}));
    const auto times = fake.sentAt("out");
    ASSERT_EQ(times.size(), 3U);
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
    card.file("Patches/mixed.syx", file);
    select("Patches/mixed.syx");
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
    select("Patches/a.srq");
    press(events::SEND_SYX_FILE);
    select("Patches", "dir");
    press(events::SEND_SYX_FILE);
    select("Patches/gone.syx");
    press(events::SEND_SYX_FILE);
    select("Patches/notes.syx");
    press(events::SEND_SYX_FILE);
    select("Patches/empty.syx");
    press(events::SEND_SYX_FILE);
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
    EXPECT_EQ(console.str(), "");
}

// A named pipe could keep the window waiting for good: it is refused before it is opened.
TEST_F(SyxCommandsTest, SendSyxFileReadsOnlyARegularFile) {
    SKIP_ON_WINDOWS(NOT_REGULAR_FILES_ON_WINDOWS);
#ifndef _WIN32
    const std::string pipe = card.path("Patches/pipe.syx");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    select("Patches/pipe.syx");
    press(events::SEND_SYX_FILE);
    EXPECT_EQ(popups.calls, messages({"Not a regular file: " + pipe}));
    EXPECT_TRUE(fake.sent("out").empty());
#endif
}

// Cancel ends the pause at once; the console says what went out.
TEST_F(SyxCommandsTest, CancelStopsASendBetweenMessagesAndSaysWhatWasSent) {
    state.midi.send_timings.sysex_pause = std::chrono::hours(1);
    card.file("Patches/bank.syx", joined({FIRST, SECOND, THIRD}));
    select("Patches/bank.syx");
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
    EXPECT_EQ(state.midi.sends_left_running, 0U);
}

} // namespace
