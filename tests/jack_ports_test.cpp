// The RtMidi ports through a real JACK server of the test's own: listing, opening, sending,
// receiving, and the port commands over them.
#include "command_harness.hpp"
#include "core/events.hpp"
#include "core/files.hpp"
#include "jack_server.hpp"
#include "midi/reader.hpp"
#include "midi/writer.hpp"
#include "midi_test_support.hpp"
#include "ports/midi_systems.hpp"
#include "ports/rtmidi_ports.hpp"
#include "sample_card.hpp"
#include "temp_card.hpp"

#include <RtMidi.h>
#include <condition_variable>
#include <gmock/gmock.h>
#include <jack/jack.h>
#include <mutex>

namespace {

using namespace std::chrono_literals;
using testing::Contains;
using testing::ElementsAre;
using testing::Not;

constexpr auto ARRIVAL_LIMIT = 10s; // generous: a loaded machine may be slow to run JACK

using Messages = std::vector<Bytes>;

Bytes joined(const Messages& messages) {
    Bytes bytes;
    for (const Bytes& message : messages) {
        bytes.insert(bytes.end(), message.begin(), message.end());
    }
    return bytes;
}

// A port of the test's own, on a JACK client of its own, that keeps what arrives.
class TestInput {
public:
    static constexpr const char* LISTED = "Test Input:in (JACK)";

    TestInput() : in_(RtMidi::UNIX_JACK, "Test Input") {
        in_.ignoreTypes(false, false, false);
        in_.setCallback(&TestInput::arrived, this);
        in_.openVirtualPort("in");
    }

    // What arrived once it holds this many bytes, or what there is after the limit.
    Messages waitForBytes(std::size_t count, std::chrono::milliseconds limit = ARRIVAL_LIMIT) {
        std::unique_lock lock(mutex_);
        arrival_.wait_for(lock, limit, [&] { return joined(messages_).size() >= count; });
        return messages_;
    }
    void forget() {
        const std::lock_guard lock(mutex_);
        messages_.clear();
    }

private:
    static void arrived(double /*seconds*/, std::vector<unsigned char>* message, void* self) {
        auto& input = *static_cast<TestInput*>(self);
        {
            const std::lock_guard lock(input.mutex_);
            input.messages_.emplace_back(message->begin(), message->end());
        }
        input.arrival_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable arrival_;
    Messages messages_;
    RtMidiIn in_; // last: it closes first
};

class TestOutput {
public:
    static constexpr const char* LISTED = "Test Output:out (JACK)";

    TestOutput() : out_(RtMidi::UNIX_JACK, "Test Output") { out_.openVirtualPort("out"); }
    // RtMidi's JACK output frees its buffer before its client stops: closed first, it gives a
    // process cycle under way time to end (as ports::RtMidiPorts does).
    ~TestOutput() {
        out_.closePort();
        std::this_thread::sleep_for(100ms);
    }
    TestOutput(const TestOutput&) = delete;
    TestOutput& operator=(const TestOutput&) = delete;
    void send(const Messages& messages) {
        for (const Bytes& message : messages) {
            out_.sendMessage(&message);
        }
    }

private:
    RtMidiOut out_;
};

// What an input opened by the ports delivers, for the test's thread to wait for.
struct Delivered {
    std::mutex mutex;
    std::condition_variable arrival;
    Messages messages;

    core::InputReceiver receiver() {
        return {[this](std::span<const std::uint8_t> message) {
                    {
                        const std::lock_guard lock(mutex);
                        messages.emplace_back(message.begin(), message.end());
                    }
                    arrival.notify_all();
                },
                [](std::string_view reason) { ADD_FAILURE() << "input failed: " << reason; }};
    }
    Messages waitFor(std::size_t count) {
        std::unique_lock lock(mutex);
        arrival.wait_for(lock, ARRIVAL_LIMIT, [&] { return messages.size() >= count; });
        return messages;
    }
    Messages arrived() {
        const std::lock_guard lock(mutex);
        return messages;
    }
    void forget() {
        const std::lock_guard lock(mutex);
        messages.clear();
    }
};

// A dummy server that is not real-time drops a whole period now and then on a busy machine (an
// xrun), which is no fault of the ports: what such a loss took is sent again, twice at most.
constexpr int ATTEMPTS = 3;

const Messages SOME_MESSAGES = {
    {0x90, 0x3C, 0x64}, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}, {0xB3, 0x07, 0x64}, {0xC0, 0x05}};

// Each test on a JACK server of its own, or skipped with the reason when jackd cannot start.
class JackServerTest : public testing::Test {
protected:
    void SetUp() override {
        std::string why_not;
        server = JackServer::start(why_not);
        if (!server) {
            GTEST_SKIP() << "No JACK server for this test: " << why_not;
        }
#if defined(__SANITIZE_THREAD__)
        ASSERT_TRUE(carriesAProbe()) << "the JACK server carried no message";
#endif
    }

    // Under ThreadSanitizer the first messages a process hands to a fresh server fall into a
    // period that the process misses, every time: there the test begins once a probe has gone
    // from one client of the test's to another. Only there: libjack now and then crashes in a
    // thread of its own when clients open and close one after another in a process (seen under
    // AddressSanitizer), and the probe's two clients would add to that.
    [[maybe_unused]] static bool carriesAProbe() {
        TestInput input;
        RtMidiOut probe(RtMidi::UNIX_JACK, "Test Probe");
        for (unsigned int port = 0; port < probe.getPortCount(); ++port) {
            if (probe.getPortName(port) == "Test Input:in") {
                probe.openPort(port);
            }
        }
        const Bytes active_sensing = {0xFE};
        bool carried = false;
        for (int attempt = 0; attempt < 50 && !carried; ++attempt) {
            probe.sendMessage(&active_sensing);
            carried = !input.waitForBytes(1, 200ms).empty();
        }
        probe.closePort(); // as TestOutput closes
        std::this_thread::sleep_for(100ms);
        return carried;
    }

    std::unique_ptr<JackServer> server; // the first member: it stops after the test's clients
};

using JackPortsTest = JackServerTest;

TEST_F(JackPortsTest, ListsThePortsOfJackAndShowsItsClientOnceAPortIsOpen) {
    const TestInput test_input;
    const TestOutput test_output;
    ports::RtMidiPorts ports;

    EXPECT_THAT(ports.outputNames(), Contains(TestInput::LISTED));
    EXPECT_THAT(ports.inputNames(), Contains(TestOutput::LISTED));
    EXPECT_THAT(ports.inputNames(), Not(Contains("Sorvane Editor:Sorvane Editor output (JACK)")));

    const auto output = ports.openOutput(TestInput::LISTED);
    EXPECT_THAT(ports.inputNames(), Contains("Sorvane Editor:Sorvane Editor output (JACK)"));

    for (const std::string name :
         {"Test Input:gone (JACK)", "Test Input:in", "Test Input:in (ALSA)"}) {
        try {
            ports.openOutput(name);
            ADD_FAILURE() << "opened " << name;
        } catch (const core::PortError& error) {
            EXPECT_EQ(error.what(), "MIDI port not found: " + name);
        }
        EXPECT_THROW(ports.openInput(name, {}), core::PortError) << name;
    }
}

TEST_F(JackPortsTest, AnOutputSendsAndAnInputReceivesWholeMessagesSystemExclusiveIncluded) {
    TestInput test_input;
    TestOutput test_output;
    ports::RtMidiPorts ports;

    // Sent at once: the output is not open before its connection is in use.
    const auto output = ports.openOutput(TestInput::LISTED);
    Messages heard;
    for (int attempt = 0; attempt < ATTEMPTS && heard != SOME_MESSAGES; ++attempt) {
        test_input.forget();
        for (const Bytes& message : SOME_MESSAGES) {
            output->send(message);
        }
        heard = test_input.waitForBytes(joined(SOME_MESSAGES).size());
    }
    EXPECT_EQ(heard, SOME_MESSAGES);

    Delivered delivered;
    auto input = ports.openInput(TestOutput::LISTED, delivered.receiver());
    for (int attempt = 0; attempt < ATTEMPTS && delivered.arrived() != SOME_MESSAGES; ++attempt) {
        delivered.forget();
        test_output.send(SOME_MESSAGES);
        delivered.waitFor(SOME_MESSAGES.size());
    }
    EXPECT_EQ(delivered.arrived(), SOME_MESSAGES);

    // Closed: what comes after is not delivered. Another input opened meanwhile hears it; a
    // marker sent once it has comes a JACK cycle later, by when the closed input would have had
    // the messages too.
    input.reset();
    Delivered witness;
    const auto witness_input = ports.openInput(TestOutput::LISTED, witness.receiver());
    test_output.send(SOME_MESSAGES);
    ASSERT_EQ(witness.waitFor(SOME_MESSAGES.size()), SOME_MESSAGES);
    const Bytes marker = {0x90, 0x7F, 0x01};
    test_output.send({marker});
    Messages witnessed = SOME_MESSAGES;
    witnessed.push_back(marker);
    ASSERT_EQ(witness.waitFor(witnessed.size()), witnessed);
    EXPECT_EQ(delivered.arrived(), SOME_MESSAGES);
}

// Whether a client of that name is on the server now, asked through a client of the test's own.
bool clientOnServer(const char* name) {
    jack_status_t status{};
    jack_client_t* asking = jack_client_open("Test Asking", JackNoStartServer, &status);
    if (asking == nullptr) {
        ADD_FAILURE() << "no client for the test";
        return false;
    }
    char* uuid = jack_get_uuid_for_client_name(asking, name);
    jack_free(uuid);
    jack_client_close(asking);
    return uuid != nullptr;
}

TEST_F(JackPortsTest, PortsClosedOffTheWindowsThreadAreClosedWhenThePortsObjectGoes) {
    TestInput test_input;
    TestOutput test_output;
    {
        ports::RtMidiPorts ports;
        auto output = ports.openOutput(TestInput::LISTED);
        auto input = ports.openInput(TestOutput::LISTED, {});
        ASSERT_TRUE(clientOnServer(ports::CLIENT_NAME));
        output.reset();
        input.reset();
    }
    EXPECT_FALSE(clientOnServer(ports::CLIENT_NAME));
}

// The port commands with the real ports under them.
class JackCommandsTest : public JackServerTest {
protected:
    void SetUp() override {
        JackServerTest::SetUp();
        editor.context.ports = &rtmidi_ports;
    }
    // Opens a file of these rows; the console and the popups count from then on.
    void openRows(const midi::RowList& rows) {
        editor.open(rows);
        editor.forget();
    }

    // Takes in what the capture received each time the editor looks, until it is done or
    // stopped.
    void takeCapturedRowsUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + ARRIVAL_LIMIT;
        while (editor.state.midi.capture && !done() &&
               std::chrono::steady_clock::now() < deadline) {
            editor.takeArrivals();
            std::this_thread::sleep_for(1ms);
        }
    }
    void takeCapturedRowsUntil(std::size_t rows) {
        takeCapturedRowsUntil([&] { return editor.state.midi.capture->rows >= rows; });
    }

    ports::RtMidiPorts rtmidi_ports;
    // After the ports: its output and capture close before the ports object goes.
    CommandHarness editor;
};

TEST_F(JackCommandsTest, SendAllRowsDeliversWhatSaveFileWritesLessTheSppRows) {
    midi::RowList rows = core::parseMidiFile(sampleCard() + "/Songs/verse.srq").rows;
    ASSERT_FALSE(rows.empty());
    rows.insert(rows.begin() + 2, midi::MarkerRow{midi::Marker::SPP});
    openRows(rows);
    midi::RowList sent_rows = editor.state.listbox_data;
    std::erase(sent_rows, midi::Row{midi::MarkerRow{midi::Marker::SPP}});
    const Bytes expected = midi::encodeRows(sent_rows);
    editor.state.midi.chosen.output = TestInput::LISTED;

    // A dummy server that is not real-time drops a whole period now and then on a busy machine
    // (an xrun), which is no fault of the sender: a send is tried again after such a loss.
    Bytes received;
    for (int attempt = 0; attempt < 3 && received != expected; ++attempt) {
        TestInput test_input;
        editor.state.midi.output.reset(); // connected to the input of the attempt before
        editor.press(core::events::SEND_ALL_ROWS);
        received = joined(test_input.waitForBytes(expected.size()));
    }

    EXPECT_EQ(received, expected);
    EXPECT_TRUE(editor.popups.calls.empty()) << editor.popups.calls.front();
    EXPECT_TRUE(editor.console.str().starts_with("Not sent: 1 SPP rows\n"));
}

TEST_F(JackCommandsTest, CaptureTurnsARecordedStreamIntoRowsAsTheReaderDoes) {
    // A recorded stream with running status; JACK carries whole messages, so the test's
    // output sends it broken into them.
    const Bytes recorded = {0x90, 0x3C, 0x64, 0x3E, 0x64, 0xF8, 0x40, 0x64, 0xFE, 0xB0, 0x07,
                            0x64, 0x0A, 0x40, 0xFA, 0xC0, 0x05, 0x06, 0xF8, 0xFC, 0xF0, 0x7E,
                            0x7F, 0x06, 0x01, 0xF7, 0x80, 0x3C, 0x00, 0xE0, 0x00, 0x40};
    const Messages sent = {{0x90, 0x3C, 0x64},
                           {0x90, 0x3E, 0x64},
                           {0xF8},
                           {0x90, 0x40, 0x64},
                           {0xFE},
                           {0xB0, 0x07, 0x64},
                           {0xB0, 0x0A, 0x40},
                           {0xFA},
                           {0xC0, 0x05},
                           {0xC0, 0x06},
                           {0xF8},
                           {0xFC},
                           {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7},
                           {0x80, 0x3C, 0x00},
                           {0xE0, 0x00, 0x40}};
    midi::RowList captured = midi::parseMidiData(recorded);
    std::erase(captured, midi::Row{midi::MarkerRow{midi::Marker::Clock}});
    ASSERT_EQ(captured.size(), 11U);

    TestOutput test_output;
    const auto& rows = editor.state.listbox_data;
    openRows(midi::parseMidiData(Bytes{0xC0, 0x01, 0xC0, 0x02}));
    const midi::RowList loaded = rows;
    editor.state.midi.chosen.input = TestOutput::LISTED;

    editor.press(core::events::CAPTURE, {0});
    ASSERT_TRUE(editor.state.midi.capture);
    test_output.send(sent);
    takeCapturedRowsUntil(captured.size());
    editor.press(core::events::CAPTURE, {0});

    midi::RowList expected = {loaded[0]};
    expected.insert(expected.end(), captured.begin(), captured.end());
    expected.push_back(loaded[1]);
    EXPECT_EQ(describe(rows), describe(expected));
    EXPECT_EQ(editor.console.str(),
              "Capture from MIDI input Test Output:out (JACK)\n"
              "Capture stopped: 11 rows, 1 system exclusive messages left out\n");
    EXPECT_TRUE(editor.popups.calls.empty()) << editor.popups.calls.front();
    editor.press(core::events::UNDO);
    EXPECT_EQ(describe(rows), describe(loaded));
    EXPECT_FALSE(editor.state.history.canUndo());
}

TEST_F(JackCommandsTest, ACaptureStopsWithTheServersMessageWhenTheServerDies) {
    TestOutput test_output;
    openRows({});
    editor.state.midi.chosen.input = TestOutput::LISTED;
    editor.press(core::events::CAPTURE);
    ASSERT_TRUE(editor.state.midi.capture);
    test_output.send({{0x90, 0x3C, 0x64}});
    takeCapturedRowsUntil(1);

    server->crash();
    takeCapturedRowsUntil([] { return false; });

    EXPECT_FALSE(editor.state.midi.capture);
    EXPECT_THAT(editor.popups.calls,
                ElementsAre(PopupCall{"message", "JACK server has been closed"}));
    EXPECT_EQ(editor.console.str(),
              "Capture from MIDI input Test Output:out (JACK)\n"
              "Capture stopped: 1 rows, 0 system exclusive messages left out\n");
    EXPECT_EQ(editor.state.listbox_data.size(), 1U);
}

// Waits as the scripted popups do, and does something to the server once the sending is under
// way.
class FaultingPopups : public ScriptedPopups {
public:
    std::function<void()> fault;

    bool waitFor(std::string_view text,
                 const std::function<std::optional<double>()>& progress) override {
        return ScriptedPopups::waitFor(text, [&]() -> std::optional<double> {
            const std::optional<double> done = progress();
            if (fault && done && *done > 0.0) {
                std::exchange(fault, {})();
            }
            return done;
        });
    }
};

struct ServerFault {
    std::string name;
    void (JackServer::*fault)();
    core::SendTimings timings;
    std::string popup;
};

const ServerFault SERVER_FAULTS[] = {
    // The output hears of it and refuses the next message with JACK's word. At a cable's pace
    // RtMidi's buffer is far from full by then: a full one would make the send wait for room.
    {"killed", &JackServer::crash, {}, "JACK server has been closed"},
    // Still there but silent: RtMidi's output waits for room for good once its buffer is full,
    // and the wait gives up once the stall limit passes without progress. At ten times a
    // cable's pace the buffer is full well within a second.
    {"frozen",
     &JackServer::freeze,
     {.per_byte = 32us, .stall_limit = 200ms},
     "The MIDI output stopped answering"},
};

class JackServerFaultTest : public JackCommandsTest,
                            public testing::WithParamInterface<ServerFault> {};

TEST_P(JackServerFaultTest, SendAllRowsEndsInAPopupAndLeavesTheRowsAlone) {
    TestInput test_input;
    FaultingPopups popups;
    popups.fault = [this] { (server.get()->*GetParam().fault)(); };
    core::Context context{editor.state, popups, editor.views, editor.console, &rtmidi_ports};
    editor.state.midi.send_timings = GetParam().timings;
    // 15,000 bytes: almost five seconds at a cable's pace, half a second at ten times that, and
    // more than RtMidi's JACK buffer holds once nothing empties it.
    midi::RowList notes;
    for (int row = 0; row < 5000; ++row) {
        notes.push_back(midi::makeCommandRow("", midi::NOTE_ON, row % 128, 100, 0));
    }
    openRows(notes);
    const auto& rows = editor.state.listbox_data;
    const midi::RowList loaded = rows;
    editor.state.midi.chosen.output = TestInput::LISTED;

    dispatchAsTheWindow(context, editor.views,
                        {std::string(core::events::SEND_ALL_ROWS), {}, {}, {}});
    server->thaw();

    EXPECT_FALSE(popups.fault) << "the sending was over before the fault";
    EXPECT_THAT(popups.calls, ElementsAre(PopupCall{"message", GetParam().popup}));
    EXPECT_TRUE(rows == loaded);
}

INSTANTIATE_TEST_SUITE_P(Server, JackServerFaultTest, testing::ValuesIn(SERVER_FAULTS),
                         caseName<ServerFault>);

// ---- system exclusive dumps

// A dump as an instrument sends one: a long message, one with a three-byte manufacturer ID and a
// universal one.
const Messages DUMP = [] {
    Bytes bulk = {0xF0, 0x43, 0x00, 0x09, 0x20, 0x00};
    for (int at = 0; at < 300; ++at) {
        bulk.push_back(static_cast<std::uint8_t>(at % 128));
    }
    bulk.push_back(0xF7);
    return Messages{bulk,
                    {0xF0, 0x00, 0x20, 0x33, 0x01, 0x10, 0x7F, 0xF7},
                    {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}};
}();

TEST_F(JackCommandsTest, SendSyxFileDeliversTheDumpByteForByte) {
    editor.card.file("bank.syx", joined(DUMP));
    editor.start();
    editor.select("bank.syx");
    editor.state.midi.chosen.output = TestInput::LISTED;
    editor.state.midi.send_timings.sysex_pause = 5ms;

    Bytes received;
    for (int attempt = 0; attempt < ATTEMPTS && received != joined(DUMP); ++attempt) {
        TestInput test_input;
        editor.state.midi.output.reset(); // connected to the input of the attempt before
        editor.press(core::events::SEND_SYX_FILE);
        received = joined(test_input.waitForBytes(joined(DUMP).size()));
    }

    EXPECT_EQ(received, joined(DUMP));
    EXPECT_TRUE(editor.popups.calls.empty()) << editor.popups.calls.front();
    EXPECT_TRUE(editor.console.str().ends_with("Sent: 3 system exclusive messages, " +
                                               std::to_string(received.size()) + " bytes\n"));
}

// Plays into the editor's input once the receive's dialog is open, and answers Done as soon as
// the dialog counts all of it; Cancel when it has not by the arrival limit.
class PlayingPopups : public ScriptedPopups {
public:
    std::function<void()> play;
    std::string all_received; // the dialog's line once everything arrived

    bool waitUntilDone(std::string_view text,
                       const std::function<std::optional<std::string>()>& status) override {
        calls.push_back({"until done", std::string(text)});
        play();
        const auto deadline = std::chrono::steady_clock::now() + ARRIVAL_LIMIT;
        while (std::chrono::steady_clock::now() < deadline) {
            const std::optional<std::string> line = status();
            if (!line) {
                return false;
            }
            if (*line == all_received) {
                return true;
            }
            std::this_thread::sleep_for(1ms);
        }
        return false;
    }
};

TEST_F(JackCommandsTest, ReceiveSyxFileSavesADumpPlayedInByteForByte) {
    TestOutput test_output;
    const TempCard& card = editor.card;
    editor.start();
    editor.state.midi.chosen.input = TestOutput::LISTED;
    PlayingPopups popups;
    core::Context context{editor.state, popups, editor.views, editor.console, &rtmidi_ports};
    // A note, a clock and active sensing between the messages, as a busy cable carries them.
    const Messages played = {{0x90, 0x3C, 0x64}, DUMP[0], {0xF8}, DUMP[1], {0xFE}, DUMP[2],
                             {0x80, 0x3C, 0x00}};
    popups.play = [&] { test_output.send(played); };
    popups.all_received =
        "Received: 3 system exclusive messages, " + std::to_string(joined(DUMP).size()) + " bytes";

    std::string name;
    bool saved = false;
    for (int attempt = 0; attempt < ATTEMPTS && !saved; ++attempt) {
        name = "dump" + std::to_string(attempt) + ".syx";
        popups.answers = {name};
        dispatchAsTheWindow(context, editor.views,
                            {std::string(core::events::RECEIVE_SYX_FILE), {}, {}, {}});
        saved = card.bytes(name) == joined(DUMP);
    }

    EXPECT_EQ(card.bytes(name), joined(DUMP));
    EXPECT_EQ(card.listing(), std::vector<std::string>{name}) << "an attempt left its name taken";
    EXPECT_THAT(editor.views.tree_nodes_selected_later, Contains(card.path(name)));
    EXPECT_TRUE(editor.console.str().ends_with(popups.all_received + "\nCannot edit SYX files\n"))
        << editor.console.str();
}

} // namespace
