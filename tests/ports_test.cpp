#include "allocation_watch.hpp"
#include "app/dispatch.hpp"
#include "command_harness.hpp"
#include "core/events.hpp"
#include "core/input_queue.hpp"
#include "midi/reader.hpp"
#include "midi/writer.hpp"
#include "midi_test_support.hpp"
#include "ports/closing_threads.hpp"
#include "ports/fake_ports.hpp"
#include "ports/port_commands.hpp"
#include "ports/send_job.hpp"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace events = core::events;
using Bytes = std::vector<std::uint8_t>;

constexpr std::string_view NO_OUTPUT = "No MIDI output port is chosen: choose one in MIDI Ports...";

// The rows these messages read as, encoded for a send.
midi::EncodedMessages encoded(std::initializer_list<Bytes> messages) {
    midi::EncodedMessages rows;
    for (const Bytes& message : messages) {
        for (const midi::Row& row : midi::parseMidiData(message)) {
            rows.append(row);
        }
    }
    return rows;
}
constexpr std::string_view NO_INPUT = "No MIDI input port is chosen: choose one in MIDI Ports...";

// A command file open, one output "out" and one input "in" offered, both chosen.
class PortsTest : public testing::Test, protected CommandHarness {
protected:
    ports::FakePorts fake;

    void SetUp() override {
        fake.outputs = {"out"};
        fake.inputs = {"in"};
        context.ports = &fake;
        state.midi.chosen = {"out", "in"};
        openBytes(Bytes{0x90, 60, 100, 0xB3, 7, 90, 0xC0, 5});
    }
    // Opens a file of these bytes in place of the one open; the console and the popups count
    // from then on.
    void openBytes(const Bytes& bytes) {
        open(midi::parseMidiData(bytes));
        forget();
    }
    std::vector<PopupCall> messages(std::initializer_list<std::string_view> texts) const {
        std::vector<PopupCall> calls;
        for (const std::string_view text : texts) {
            calls.push_back({"message", std::string(text)});
        }
        return calls;
    }
};

// ---- sending

struct SendCase {
    std::string name;
    Bytes row;      // the bytes the row is read from
    Bytes expected; // what Send Row sends
};

const SendCase SEND_CASES[] = {
    {"note_off", {0x81, 60, 0}, {0x81, 60, 0}},
    {"note_on", {0x9F, 60, 127}, {0x9F, 60, 127}},
    {"poly_aftertouch", {0xA2, 61, 30}, {0xA2, 61, 30}},
    {"control_change", {0xB0, 7, 100}, {0xB0, 7, 100}},
    {"program_change", {0xC5, 12}, {0xC5, 12}},
    {"channel_pressure", {0xD1, 90}, {0xD1, 90}},
    {"pitch_bend", {0xE0, 0, 64}, {0xE0, 0, 64}},
    {"clock", {0xF8}, {0xF8}},
    {"start", {0xFA}, {0xFA}},
    {"continue", {0xFB}, {0xFB}},
    {"stop", {0xFC}, {0xFC}},
};

class SendRowTest : public PortsTest, public testing::WithParamInterface<SendCase> {};

TEST_P(SendRowTest, SendsTheBytesSaveFileWritesForTheRow) {
    openBytes(GetParam().row);
    ASSERT_EQ(state.listbox_data.size(), 1U);
    press(events::SEND_ROW, {0});
    EXPECT_EQ(fake.sent("out"), std::vector<Bytes>{GetParam().expected});
    EXPECT_EQ(midi::encodeRows(state.listbox_data), GetParam().expected);
    EXPECT_TRUE(popups.calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Rows, SendRowTest, testing::ValuesIn(SEND_CASES), caseName<SendCase>);

TEST_F(PortsTest, SendRowSendsACopiedAndAnEditedRowAsTheyNowStand) {
    popups.answers = {"Yes"};
    press(events::COPY_ROW, {1});
    ASSERT_EQ(state.listbox_data.size(), 4U);
    popups.edited = {midi::makeCommandRow("NoteOn:64 E4 33 CH:2", midi::NOTE_ON, 64, 33, 2)};
    press(events::EDIT_ROW, {0});
    press(events::SEND_ROW, {3});
    press(events::SEND_ROW, {0});
    EXPECT_EQ(fake.sent("out"), (std::vector<Bytes>{{0xB3, 7, 90}, {0x92, 64, 33}}));
}

TEST_F(PortsTest, SendRowRefusesWhatItCannotSend) {
    openBytes(Bytes{0x90, 60, 100, 0xB3, 7, 90, 0xC0, 5, 0xF2, 0, 0});
    press(events::SEND_ROW);
    press(events::SEND_ROW, {3});
    state.midi.chosen.output.clear();
    press(events::SEND_ROW, {0});
    context.ports = nullptr;
    state.midi.chosen.output = "out";
    press(events::SEND_ROW, {0});
    EXPECT_EQ(popups.calls, messages({"You must select a row to send", "SPP rows cannot be sent",
                                      NO_OUTPUT, NO_OUTPUT}));
    EXPECT_TRUE(fake.sent("out").empty());
}

TEST_F(PortsTest, SendAllRowsSendsEveryRowButTheSppRowsInOrder) {
    openBytes(Bytes{0xF2, 0, 0, 0x90, 60, 100, 0xF8, 0xFA, 0xF2, 1, 1, 0xC0, 5, 0xFC});
    const midi::RowList before = state.listbox_data;
    press(events::SEND_ALL_ROWS);
    EXPECT_EQ(fake.sent("out"),
              (std::vector<Bytes>{{0x90, 60, 100}, {0xF8}, {0xFA}, {0xC0, 5}, {0xFC}}));
    EXPECT_EQ(console.str(), "Not sent: 2 SPP rows\n");
    EXPECT_EQ(popups.waits, std::vector<std::string>{"Sending 5 rows to out"});
    EXPECT_EQ(state.listbox_data, before);
    EXPECT_TRUE(popups.calls.empty());
}

TEST_F(PortsTest, APortThatIsGoneOrVanishesMidSendGivesThePopupAndChangesNoRow) {
    const midi::RowList before = state.listbox_data;
    fake.hangAfter("out", 1);
    popups.each_wait_poll = [this] {
        if (fake.sent("out").size() == 1) {
            fake.vanish("out");
            fake.answer();
        }
    };
    press(events::SEND_ALL_ROWS);
    popups.each_wait_poll = nullptr;
    // The output is opened again for the next send, and is found gone.
    press(events::SEND_ROW, {0});
    EXPECT_EQ(popups.calls, messages({"MIDI port is gone: out", "MIDI port not found: out"}));
    EXPECT_EQ(fake.sent("out").size(), 1U);
    EXPECT_EQ(state.listbox_data, before);
    EXPECT_FALSE(state.history.hasUnsavedChanges());
}

// The editor's stall limit is two seconds; the test shortens it, and checks that the send is given
// up no sooner than the limit it was given.
TEST_F(PortsTest, ASendThatStopsAnsweringIsGivenUpAfterTwoSeconds) {
    state.midi.send_timings.stall_limit = std::chrono::milliseconds(100);
    fake.hangAfter("out", 1);
    const auto pressed = std::chrono::steady_clock::now();
    press(events::SEND_ALL_ROWS);
    EXPECT_GE(std::chrono::steady_clock::now() - pressed, state.midi.send_timings.stall_limit);
    EXPECT_EQ(popups.calls, messages({"The MIDI output stopped answering"}));
    EXPECT_EQ(fake.sent("out").size(), 1U);
    EXPECT_EQ(state.midi.output, nullptr) << "the stuck thread keeps the output to itself";
    EXPECT_EQ(state.midi.sends_left_running, 1U);
    fake.answer(); // lets the thread left behind end with the test
}

// Waits up to ten seconds for what another thread does. It looks often: a send job's thread
// ends some tens of microseconds after it starts, and a test waits for thousands of them.
bool eventually(const std::function<bool()>& done) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > give_up) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    return true;
}

// Giving up on a send counts only the time the output holds a message: never the wait between
// messages, nor a thread a busy system has not yet run.
TEST(SendJobTest, OnlyAMessageTheOutputHoldsCountsAsSending) {
    ports::FakePorts fake;
    fake.outputs = {"out"};
    fake.hangAfter("out", 0);
    const auto before = std::chrono::steady_clock::now();
    const auto held = ports::SendJob::start(fake.openOutput("out"), encoded({{0x90, 60, 1}}));
    ASSERT_TRUE(eventually([&] { return held->sendingSince().has_value(); }));
    EXPECT_GE(*held->sendingSince(), before);
    fake.answer();
    ASSERT_TRUE(eventually([&] { return held->finished(); }));
    EXPECT_FALSE(held->sendingSince());

    // An hour a byte: the second message waits for the cable long after the test.
    const auto paced = ports::SendJob::start(
        fake.openOutput("out"), encoded({{0xB0, 7, 1}, {0xB0, 7, 2}}), std::chrono::hours(1));
    ASSERT_TRUE(eventually([&] { return paced->messagesSent() == 1; }));
    EXPECT_FALSE(paced->sendingSince());
    paced->cancel();
}

// Sends one after another, each thread ending as the next starts: none may be lost. MinGW-w64's
// threads lost about one in two thousand when the ended ones were detached.
TEST(SendJobTest, EveryOneOfManySendsInARowReachesTheOutput) {
    ports::FakePorts fake;
    fake.outputs = {"out"};
    const std::shared_ptr<core::MidiOutput> output = fake.openOutput("out");
    constexpr std::size_t SENDS = 3000;
    for (std::size_t send = 0; send < SENDS; ++send) {
        const auto job = ports::SendJob::start(output, encoded({{0xF8}}));
        ASSERT_TRUE(eventually([&] { return job->finished(); })) << "send " << send;
    }
    EXPECT_EQ(fake.sent("out").size(), SENDS);
}

// Once Cancel has returned, the output takes nothing more. What the test waits for after it is
// the send's thread letting go of the output, which it does as it ends: any message that still
// came would come before that.
TEST_F(PortsTest, CancelStopsASendBetweenMessages) {
    // A cable's pace: two seconds for all the rows, a millisecond between two of them, well
    // inside the moment a cancelled send's thread is given to end.
    constexpr std::size_t ROWS = 2000;
    state.midi.send_timings.per_byte = ports::CABLE_TIME_PER_BYTE;
    open(midi::RowList(ROWS, midi::makeCommandRow("CC", midi::CONTROL_CHANGE, 7, 1, 0)));
    forget();
    std::weak_ptr<core::MidiOutput> output;
    popups.each_wait_poll = [&] {
        output = state.midi.output;
        // Cancelled with the send under way.
        ASSERT_TRUE(eventually([&] { return !fake.sent("out").empty(); }));
    };
    popups.cancel_wait_after_polls = 1;
    press(events::SEND_ALL_ROWS);
    const std::size_t sent = fake.sent("out").size();
    ASSERT_TRUE(eventually([&] { return output.expired() || fake.sent("out").size() != sent; }))
        << "the send's thread still holds the output";
    EXPECT_EQ(fake.sent("out").size(), sent) << "sent after Cancel returned";
    EXPECT_LT(sent, ROWS);
    EXPECT_TRUE(popups.calls.empty());
    EXPECT_EQ(state.midi.sends_left_running, 0U);
}

// A send paced for a slow port may wait a minute between two messages: Cancel ends the wait at
// once, and the thread ends with the job.
TEST(SendJobTest, StoppingDuringAWaitOfAMinuteEndsItAtOnceAndLeavesNoThread) {
    ports::FakePorts fake;
    fake.outputs = {"out"};
    const auto job = ports::SendJob::start(
        fake.openOutput("out"), encoded({{0xB0, 7, 1}, {0xB0, 7, 2}}), std::chrono::seconds(20));
    ASSERT_TRUE(eventually([&] { return job->messagesSent() == 1; }));
    const auto stopped = std::chrono::steady_clock::now();
    EXPECT_TRUE(job->stop()) << "the thread was left running";
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(30));
    EXPECT_TRUE(job->finished());
    EXPECT_EQ(fake.sent("out").size(), 1U);
}

// ---- closing ports

TEST(ClosingThreadsTest, EveryClosingIsOverWhenTheyGo) {
    constexpr int CLOSINGS = 5;
    std::atomic<int> closed{0};
    {
        ports::ClosingThreads closing;
        for (int i = 0; i < CLOSINGS; ++i) {
            closing.close([&closed] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                ++closed;
            });
        }
    }
    EXPECT_EQ(closed, CLOSINGS);
}

TEST(ClosingThreadsTest, AClosingStuckInItsSystemIsLeftOnceTheTimeIsUpAndCounted) {
    auto stuck = std::make_shared<std::promise<void>>();
    ports::ClosingThreads closing(std::chrono::milliseconds(500));
    // The one that ends has run before the time starts, and is waited for first: on a loaded
    // machine a thread may wait that long to be started at all.
    std::atomic<bool> ran{false};
    closing.close([&ran] { ran = true; });
    closing.close([held = stuck->get_future().share()] { held.wait(); });
    ASSERT_TRUE(eventually([&] { return ran.load(); }));
    EXPECT_EQ(closing.joinAll(), 1U);
    stuck->set_value(); // the thread left behind ends with the test
}

// ---- the capture's queue

TEST(CaptureQueueTest, TheInputsSideAllocatesNothing) {
    core::CaptureQueue queue(8);
    const std::vector<Bytes> played = {{0x90, 1, 1}, {0xF8},       {0xF0, 1, 2, 0xF7},
                                       {0xC0, 5},    {0x90, 2, 2}, {0x90, 3, 3}};
    const AllocationWatch watch;
    for (const Bytes& message : played) {
        queue.push(message);
    }
    queue.fail("a reason far longer than the room kept for it is cut, not allocated for");
    EXPECT_EQ(watch.largest(), 0U);
    const core::InputBatch batch = queue.take();
    EXPECT_EQ(batch.bytes, (Bytes{0x90, 1, 1, 0xC0, 5, 0x90, 2, 2}));
    EXPECT_EQ(batch.left_out, 1U);
    EXPECT_EQ(batch.lost, 1U);
    EXPECT_TRUE(batch.failure);
}

// One thread pushes while another takes, through a ring far smaller than the stream: every
// message arrives whole and in order, or is counted as lost.
TEST(CaptureQueueTest, MessagesFromAnotherThreadArriveWholeInOrderOrAreCountedLost) {
    constexpr std::size_t MESSAGES = 100'000;
    core::CaptureQueue queue(64);
    std::atomic<bool> pushed{false};
    std::jthread input([&] {
        for (std::size_t i = 0; i < MESSAGES; ++i) {
            const std::uint8_t data = static_cast<std::uint8_t>(i % 128);
            queue.push(Bytes{0x90, data, data});
        }
        pushed = true;
    });
    Bytes received;
    std::size_t lost = 0;
    for (bool last = false; !last;) {
        last = pushed;
        core::InputBatch batch = queue.take();
        received.insert(received.end(), batch.bytes.begin(), batch.bytes.end());
        lost += batch.lost;
    }
    ASSERT_EQ(received.size() % 3, 0U);
    EXPECT_EQ(received.size() / 3 + lost, MESSAGES);
    for (std::size_t at = 0; at < received.size(); at += 3) {
        ASSERT_EQ(received[at], 0x90) << at;
        ASSERT_EQ(received[at + 1], received[at + 2]) << at;
    }
}

// ---- the receive's queue

struct SysexQueueCase {
    std::string name;
    std::vector<Bytes> delivered; // as the input hands them over, one call each
    Bytes messages;               // what the window takes
    std::size_t cut_short = 0;
    std::size_t lost = 0;
    std::size_t unfinished = 0;
    std::size_t room = 64;
};

const SysexQueueCase SYSEX_QUEUE_CASES[] = {
    {"whole_messages",
     {{0xF0, 0x43, 0x01, 0xF7}, {0xF0, 0x43, 0x02, 0xF7}},
     {0xF0, 0x43, 0x01, 0xF7, 0xF0, 0x43, 0x02, 0xF7}},
    {"message_in_pieces", {{0xF0, 0x43}, {0x01, 0x02}, {0xF7}}, {0xF0, 0x43, 0x01, 0x02, 0xF7}},
    {"real_time_between_pieces",
     {{0xF0, 0x01}, {0xF8}, {0x02, 0xFE, 0x03}, {0xF7}},
     {0xF0, 0x01, 0x02, 0x03, 0xF7}},
    {"channel_and_real_time_messages_between",
     {{0x90, 0x3C, 0x64},
      {0xF0, 0x01, 0xF7},
      {0xF8},
      {0xFE},
      {0xB0, 0x07, 0x64},
      {0xC0, 0x05},
      {0xF0, 0x02, 0xF7},
      {0x80, 0x3C, 0x00}},
     {0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7}},
    {.name = "note_cuts_a_message_short",
     .delivered = {{0xF0, 0x01}, {0x90, 0x3C, 0x64}, {0xF0, 0x02, 0xF7}},
     .messages = {0xF0, 0x02, 0xF7},
     .cut_short = 1},
    {.name = "start_cuts_a_message_short",
     .delivered = {{0xF0, 0x01, 0xF0, 0x02, 0xF7}},
     .messages = {0xF0, 0x02, 0xF7},
     .cut_short = 1},
    {.name = "unfinished_at_the_end",
     .delivered = {{0xF0, 0x01, 0xF7}, {0xF0, 0x02, 0xF8, 0x03}},
     .messages = {0xF0, 0x01, 0xF7},
     .unfinished = 3},
    // Eight bytes of room: the first message needs nine.
    {.name = "message_that_outgrows_the_room_is_lost_whole",
     .delivered = {{0xF0, 0x01, 0x02, 0x03}, {0x04, 0x05, 0x06, 0x07, 0xF7}, {0xF0, 0x08, 0xF7}},
     .messages = {0xF0, 0x08, 0xF7},
     .lost = 1,
     .room = 8},
};

class SysexQueueStreamTest : public testing::TestWithParam<SysexQueueCase> {};

TEST_P(SysexQueueStreamTest, HandsOverCompleteMessagesOnlyAndCountsTheRest) {
    core::SysexQueue queue(GetParam().room);
    for (const Bytes& delivered : GetParam().delivered) {
        queue.push(delivered);
    }
    const core::InputBatch batch = queue.take();
    EXPECT_EQ(batch.bytes, GetParam().messages);
    EXPECT_EQ(batch.messages, static_cast<std::size_t>(std::count(
                                  GetParam().messages.begin(), GetParam().messages.end(), 0xF7)));
    EXPECT_EQ(batch.left_out, GetParam().cut_short);
    EXPECT_EQ(batch.lost, GetParam().lost);
    EXPECT_EQ(queue.unfinishedBytes(), GetParam().unfinished);
    EXPECT_FALSE(batch.failure);
}

INSTANTIATE_TEST_SUITE_P(Streams, SysexQueueStreamTest, testing::ValuesIn(SYSEX_QUEUE_CASES),
                         caseName<SysexQueueCase>);

TEST(SysexQueueTest, TheInputsSideAllocatesNothing) {
    core::SysexQueue queue(8);
    const std::vector<Bytes> played = {
        {0xF0, 0x01},       {0xF8},          {0x02, 0xF7}, {0x90, 1, 1},
        {0xF0, 1, 2, 3, 4}, {5, 6, 7, 0xF7}, {0xF0, 0x09}};
    const AllocationWatch watch;
    for (const Bytes& message : played) {
        queue.push(message);
    }
    queue.fail("a reason far longer than the room kept for it is cut, not allocated for");
    EXPECT_EQ(watch.largest(), 0U);
    const core::InputBatch batch = queue.take();
    EXPECT_EQ(batch.bytes, (Bytes{0xF0, 0x01, 0x02, 0xF7}));
    EXPECT_EQ(batch.lost, 1U);
    EXPECT_EQ(queue.unfinishedBytes(), 2U);
    EXPECT_TRUE(batch.failure);
}

// One thread pushes messages of many lengths in pieces while another takes, through a ring far
// smaller than the stream: every message arrives whole and in order, or is counted as lost.
TEST(SysexQueueTest, MessagesFromAnotherThreadArriveWholeInOrderOrAreCountedLost) {
    constexpr std::size_t MESSAGES = 20'000;
    core::SysexQueue queue(64);
    const auto messageOf = [](std::size_t number) {
        Bytes message{0xF0};
        message.insert(message.end(), 1 + number % 40, static_cast<std::uint8_t>(number % 128));
        message.push_back(0xF7);
        return message;
    };
    std::atomic<bool> pushed{false};
    std::jthread input([&] {
        for (std::size_t i = 0; i < MESSAGES; ++i) {
            const Bytes message = messageOf(i);
            const std::size_t half = message.size() / 2;
            queue.push(std::span(message).first(half));
            queue.push(Bytes{0xF8});
            queue.push(std::span(message).subspan(half));
        }
        pushed = true;
    });
    Bytes received;
    std::size_t lost = 0;
    std::size_t messages = 0;
    for (bool last = false; !last;) {
        last = pushed;
        core::InputBatch batch = queue.take();
        received.insert(received.end(), batch.bytes.begin(), batch.bytes.end());
        lost += batch.lost;
        messages += batch.messages;
    }
    EXPECT_EQ(messages + lost, MESSAGES);
    // Each message in turn is either the next one received or one that was lost.
    std::size_t at = 0;
    std::size_t matched = 0;
    for (std::size_t number = 0; number < MESSAGES && at < received.size(); ++number) {
        const Bytes message = messageOf(number);
        if (received.size() - at >= message.size() &&
            std::ranges::equal(std::span(received).subspan(at, message.size()), message)) {
            at += message.size();
            ++matched;
        }
    }
    EXPECT_EQ(at, received.size()) << "bytes of no message sent";
    EXPECT_EQ(matched, messages);
}

// ---- choosing ports

TEST_F(PortsTest, MidiPortsOffersThePortsFoundAndKeepsTheChoiceForTheRun) {
    fake.outputs = {"out", "synth"};
    fake.inputs = {"in", "keys"};
    press(events::SEND_ROW, {0});
    ASSERT_NE(state.midi.output, nullptr);
    popups.port_choices = {std::nullopt, core::PortChoice{"synth", ""}};
    press(events::MIDI_PORTS);
    EXPECT_EQ(state.midi.chosen, (core::PortChoice{"out", "in"}));
    EXPECT_NE(state.midi.output, nullptr);
    press(events::MIDI_PORTS);
    EXPECT_EQ(popups.ports_offered,
              (std::vector<std::vector<std::string>>{
                  {"out", "synth"}, {"in", "keys"}, {"out", "synth"}, {"in", "keys"}}));
    EXPECT_EQ(state.midi.chosen, (core::PortChoice{"synth", ""}));
    EXPECT_EQ(state.midi.output, nullptr) << "the old output is closed";
    press(events::SEND_ROW, {1});
    EXPECT_EQ(fake.sent("synth"), (std::vector<Bytes>{{0xB3, 7, 90}}));
}

// ---- capturing

TEST_F(PortsTest, CaptureInsertsReaderRowsAfterTheSelectedRowAsOneUndoStep) {
    const midi::RowList before = state.listbox_data;
    press(events::CAPTURE, {0});
    ASSERT_TRUE(state.midi.capture);
    // Running status inside a message, every real-time kind, a sysex and an SPP.
    const std::vector<Bytes> stream{
        {0x91, 62, 90, 64, 91}, {0xF8},        {0xFE}, {0xFA}, {0xF0, 1, 2, 0xF7},
        {0xF2, 0, 8},           {0xE0, 0, 64}, {0xF8}, {0xFC}};
    Bytes as_file;
    for (const Bytes& message : stream) {
        ASSERT_TRUE(fake.play("in", message));
        if (message[0] != 0xF8) {
            as_file.insert(as_file.end(), message.begin(), message.end());
        }
    }
    takeArrivals();
    const midi::RowList captured = midi::parseMidiData(as_file);
    ASSERT_EQ(captured.size(), 6U);
    midi::RowList expected = before;
    expected.insert(expected.begin() + 1, captured.begin(), captured.end());
    EXPECT_EQ(describe(state.listbox_data), describe(expected));
    EXPECT_EQ(views.selected_row, 6U) << "the newest row is selected";
    EXPECT_EQ(views.unsaved_changes, "Unsaved changes: " + card.path("song.srq"))
        << "a capture's rows are unsaved before it stops";

    press(events::CAPTURE);
    EXPECT_FALSE(state.midi.capture);
    EXPECT_FALSE(fake.play("in", {0x90, 1, 1})) << "the input is closed";
    EXPECT_EQ(console.str(), "Capture from MIDI input in\n"
                             "Capture stopped: 6 rows, 1 system exclusive messages left out\n");
    press(events::UNDO);
    EXPECT_EQ(describe(state.listbox_data), describe(before));
    EXPECT_EQ(views.unsaved_changes, "");
    EXPECT_EQ(views.selected_row, 0U);
    press(events::REDO);
    EXPECT_EQ(describe(state.listbox_data), describe(expected));
    EXPECT_TRUE(popups.calls.empty());
}

TEST_F(PortsTest, CaptureWithoutASelectedRowGoesToTheEndInBatches) {
    press(events::CAPTURE);
    fake.play("in", {0x90, 1, 1});
    fake.play("in", {0x90, 2, 2});
    EXPECT_TRUE(core::captureWaiting(state));
    press(events::CAPTURE_ARRIVED);
    EXPECT_FALSE(core::captureWaiting(state)) << "one batch takes all that waited";
    fake.play("in", {0x90, 3, 3});
    takeArrivals();
    ASSERT_EQ(state.listbox_data.size(), 6U);
    EXPECT_EQ(midi::encodeRows({state.listbox_data.begin() + 3, state.listbox_data.end()}),
              (Bytes{0x90, 1, 1, 0x90, 2, 2, 0x90, 3, 3}));
    EXPECT_EQ(views.selected_row, 5U);
}

// The strip follows the capture after every event: its start, each batch taken, and however it
// ends (the key, a row-changing command, the input vanishing).
TEST_F(PortsTest, TheCaptureStatusCountsRowsUntilTheCaptureEndsHoweverItEnds) {
    press(events::CAPTURE);
    EXPECT_EQ(views.capture_status, "Capturing from in: 0 rows");
    fake.play("in", {0x90, 1, 1});
    fake.play("in", {0x90, 2, 2});
    EXPECT_EQ(views.capture_status, "Capturing from in: 0 rows") << "nothing taken yet";
    takeArrivals();
    EXPECT_EQ(views.capture_status, "Capturing from in: 2 rows");
    popups.answers = {std::nullopt};
    press(events::FIND);
    EXPECT_EQ(views.capture_status, "Capturing from in: 2 rows") << "a command that reads";
    press(events::CAPTURE);
    EXPECT_EQ(views.capture_status, "");

    press(events::CAPTURE);
    popups.answers = {"Yes"};
    press(events::DELETE_ROW, {0});
    EXPECT_EQ(views.capture_status, "");

    press(events::CAPTURE);
    fake.play("in", {0x90, 3, 3});
    fake.vanish("in");
    takeArrivals();
    EXPECT_FALSE(state.midi.capture);
    EXPECT_EQ(views.capture_status, "");
}

TEST_F(PortsTest, ACaptureThatCannotKeepUpSaysHowManyMessagesItLost) {
    state.midi.capture_room = 8; // two notes and a program change
    press(events::CAPTURE);
    for (const Bytes& message : {Bytes{0x90, 1, 1}, Bytes{0x90, 2, 2}, Bytes{0x90, 3, 3},
                                 Bytes{0xC0, 5}, Bytes{0xF0, 1, 0xF7}, Bytes{0x90, 4, 4}}) {
        fake.play("in", message);
    }
    takeArrivals();
    fake.play("in", {0x90, 5, 5});
    press(events::CAPTURE);
    EXPECT_EQ(midi::encodeRows({state.listbox_data.begin() + 3, state.listbox_data.end()}),
              (Bytes{0x90, 1, 1, 0x90, 2, 2, 0xC0, 5, 0x90, 5, 5}));
    EXPECT_EQ(console.str(), "Capture from MIDI input in\n"
                             "Capture stopped: 4 rows, 1 system exclusive messages left out, 2 "
                             "messages lost: the capture could not keep up\n");
}

// Several rows selected go out in list order, whatever order the selection came in, at the pace
// and with the wait of Send All Rows, which leaves out SPP rows the same way.
TEST_F(PortsTest, SendRowSendsTheSelectedRowsInOrderAsSendAllRowsSendsTheList) {
    openBytes(Bytes{0x90, 60, 100, 0xF2, 0, 0, 0xB3, 7, 90, 0xF8, 0xC0, 5});
    press(events::SEND_ROW, {4, 0, 1, 3, 9});
    EXPECT_EQ(fake.sent("out"), (std::vector<Bytes>{{0x90, 60, 100}, {0xF8}, {0xC0, 5}}));
    EXPECT_EQ(console.str(), "Not sent: 1 SPP rows\n");
    EXPECT_EQ(popups.waits, std::vector<std::string>{"Sending 3 rows to out"});
    EXPECT_TRUE(popups.calls.empty());

    state.midi.chosen.output.clear();
    press(events::SEND_ROW, {0, 2});
    EXPECT_EQ(popups.calls, messages({NO_OUTPUT}));
    EXPECT_EQ(fake.sent("out").size(), 3U);
}

// Every command that changes the list, loads another or quits ends the capture first; the
// rows captured so far stay, and the command then works on them.
class CaptureStoppedByTest : public PortsTest, public testing::WithParamInterface<const char*> {};

TEST_P(CaptureStoppedByTest, KeepsTheRowsCapturedSoFar) {
    press(events::CAPTURE, {2});
    console.str("");
    fake.play("in", {0x90, 1, 1});
    popups.answers = {"Yes", "Yes"};
    popups.edited = {std::nullopt};
    popups.port_choices = {std::nullopt};
    popups.transforms = {std::nullopt};
    press(GetParam(), {3});
    EXPECT_FALSE(state.midi.capture);
    EXPECT_TRUE(console.str().starts_with(
        "Capture stopped: 1 rows, 0 system exclusive messages left out\n"));
    EXPECT_FALSE(fake.play("in", {0x90, 2, 2}));
}

INSTANTIATE_TEST_SUITE_P(Commands, CaptureStoppedByTest,
                         testing::Values("_EditRow_", "_NewRow_", "_MoveRowUp_", "_CopyRow_",
                                         "_DeleteRow_", "_Undo_", "_Redo_", "Save File", "_TREE_",
                                         "Quit", "__WINDOW_CLOSED__", "_StopCapture_", "_Capture_",
                                         "_MidiPorts_", "_TransformRows_", "_DeleteSelectedRows_"));

TEST_F(PortsTest, SelectingFindingAndSendingLeaveACaptureRunning) {
    press(events::CAPTURE);
    for (const std::string_view key :
         {events::LIST, events::SEND_ROW, events::SEND_ALL_ROWS, events::SELECT_SAME_KIND}) {
        press(key, {0});
    }
    EXPECT_TRUE(state.midi.capture);
    EXPECT_TRUE(fake.play("in", {0x90, 1, 1}));
    press(events::STOP_CAPTURE);
    EXPECT_EQ(state.listbox_data.size(), 4U);
}

// Export as MIDI File only reads the rows: the capture goes on.
TEST_F(PortsTest, ExportingLeavesACaptureRunning) {
    press(events::CAPTURE);
    popups.answers = {std::nullopt}; // the save dialog, cancelled
    press(events::EXPORT_MIDI_FILE);
    EXPECT_TRUE(state.midi.capture);
    EXPECT_TRUE(fake.play("in", {0x90, 1, 1}));
}

// Whether a command stops a capture first is its dispatch entry's word, for every entry alike:
// each runs here with a handler that does nothing.
TEST_F(PortsTest, EachCommandStopsACaptureOrLeavesItRunningAsItsEntrySays) {
    for (const app::DispatchEntry& entry : app::dispatchTable()) {
        press(events::CAPTURE);
        ASSERT_TRUE(state.midi.capture);
        const app::DispatchEntry idle{entry.key, [](core::Context&, const core::Event&) {},
                                      entry.on_capture};
        app::dispatch(context, {std::string(entry.key), {}, {}}, std::span(&idle, 1));
        EXPECT_EQ(state.midi.capture.has_value(), entry.on_capture == app::OnCapture::LeavesRunning)
            << entry.key;
        ports::stopCapture(context);
    }
}

TEST_F(PortsTest, AnInputThatVanishesMidCaptureGivesThePopupAndKeepsItsRows) {
    press(events::CAPTURE, {0});
    fake.play("in", {0x90, 1, 1});
    fake.vanish("in");
    takeArrivals();
    EXPECT_FALSE(state.midi.capture);
    EXPECT_EQ(popups.calls, messages({"MIDI port is gone: in"}));
    EXPECT_EQ(console.str(), "Capture from MIDI input in\n"
                             "Capture stopped: 1 rows, 0 system exclusive messages left out\n");
    EXPECT_EQ(state.listbox_data.size(), 4U);
    EXPECT_TRUE(state.history.canUndo());
}

TEST_F(PortsTest, CaptureRefusesWithoutAFileAnInputOrAPortThatIsThere) {
    state.midi.chosen.input.clear();
    press(events::CAPTURE);
    state.midi.chosen.input = "gone";
    press(events::CAPTURE);
    select("");
    press(events::CAPTURE);
    press(events::STOP_CAPTURE); // nothing to stop: says nothing
    EXPECT_EQ(popups.calls, messages({NO_INPUT, "MIDI port not found: gone",
                                      "You must first select a .srq file."}));
    EXPECT_FALSE(state.midi.capture);
    EXPECT_EQ(console.str(), "");
}

} // namespace
