// The MIDI ports' figures through a JACK server of the benchmark's own (jackd on the dummy
// driver): a capture flooded with messages into a long row list, and the pace of Send All Rows
// as the far end sees it. scripts/bench.sh prints them beside their baselines.
#include "app/dispatch.hpp"
#include "bench/bench_popups.hpp"
#include "bench/fixtures.hpp"
#include "core/events.hpp"
#include "core/state.hpp"
#include "midi/reader.hpp"
#include "ports/port_commands.hpp"
#include "ports/rtmidi_ports.hpp"
#include "ports/send_job.hpp"
#include "tests/jack_server.hpp"
#include "ui/main_window.hpp"

#include <QApplication>
#include <RtMidi.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <condition_variable>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <numeric>
#include <sstream>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t MILLION = 1'000'000;
constexpr std::size_t FLOOD = 10'000;
constexpr std::size_t SENT_ROWS = 3'000; // some three seconds at a cable's pace
// The server's period: 128 frames at 48 kHz. JACK delivers once a period.
constexpr std::chrono::microseconds JACK_PERIOD{2'667};

std::unique_ptr<JackServer> jack;
std::string no_jack_reason;

// A shown main window over a .srq file's rows, with the real ports under the commands.
struct Editor {
    core::EditorState state;
    bench::BenchPopups popups;
    std::ostringstream console;
    ports::RtMidiPorts midi_ports;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<core::Context> context;

    explicit Editor(midi::RowList rows) {
        // Nothing a benchmark should ask is answered; a wait polls, as the window's does.
        popups.agreeing = false;
        popups.wait_poll_pause = 1ms;
        state.STARTING_PATH = core::TreeKey("/card/syx");
        state.selected_type = {std::string(core::FILE)};
        state.selected_path = core::TreeKey("/card/syx/take.srq");
        state.listbox_data = std::move(rows);
        window = std::make_unique<ui::MainWindow>(state.STARTING_PATH, &state.treedata,
                                                  &state.listbox_data);
        window->show();
        window->refreshList();
        context = std::make_unique<core::Context>(
            core::Context{state, popups, *window, console, &midi_ports});
        QCoreApplication::processEvents();
    }
};

bool skippedWithoutJack(benchmark::State& bench_state) {
    if (!jack) {
        bench_state.SkipWithError(("no JACK server: " + no_jack_reason).c_str());
        return true;
    }
    return false;
}

// A JACK client of the benchmark's own that plays messages from its process callback, as many
// a period as its port takes: as fast as JACK carries them, and no thread spins while it waits
// for room (RtMidi's output does, which on two cores starves the very clients it floods).
class Flood {
public:
    Flood() {
        client_ = jack_client_open("Bench Output", JackNoStartServer, nullptr);
        if (client_ == nullptr) {
            throw std::runtime_error("the flood's JACK client could not open");
        }
        port_ = jack_port_register(client_, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
        jack_set_process_callback(client_, &Flood::process, this);
        jack_activate(client_);
    }
    ~Flood() {
        jack_deactivate(client_);
        jack_client_close(client_);
    }
    Flood(const Flood&) = delete;
    Flood& operator=(const Flood&) = delete;

    // Starts playing; the messages must stay until they are all out.
    void play(const std::vector<Bytes>& messages) {
        const std::lock_guard lock(mutex_);
        messages_ = &messages;
        next_ = 0;
    }

private:
    static int process(jack_nframes_t frames, void* self) {
        auto& flood = *static_cast<Flood*>(self);
        void* buffer = jack_port_get_buffer(flood.port_, frames);
        jack_midi_clear_buffer(buffer);
        const std::unique_lock lock(flood.mutex_, std::try_to_lock);
        if (!lock.owns_lock() || flood.messages_ == nullptr) {
            return 0;
        }
        for (; flood.next_ < flood.messages_->size(); ++flood.next_) {
            const Bytes& message = (*flood.messages_)[flood.next_];
            if (jack_midi_event_write(buffer, 0, message.data(), message.size()) != 0) {
                break; // the port is full for this period
            }
        }
        if (flood.next_ == flood.messages_->size()) {
            flood.messages_ = nullptr;
        }
        return 0;
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::mutex mutex_;
    const std::vector<Bytes>* messages_ = nullptr;
    std::size_t next_ = 0;
};

std::vector<Bytes> floodMessages() {
    std::vector<Bytes> messages;
    for (std::size_t at = 0; at < FLOOD; ++at) {
        const auto value = static_cast<std::uint8_t>(at % 128);
        messages.push_back(at % 2 == 0 ? Bytes{0x90, value, 100} : Bytes{0xB0, 7, value});
    }
    return messages;
}

// 10,000 messages sent back to back by a JACK client of the benchmark's own, captured into the
// middle of 10^6 rows by the editor's input: each batch the window takes in is timed with its
// repaint, and every message must become a row.
void BM_Capture(benchmark::State& bench_state) {
    if (skippedWithoutJack(bench_state)) {
        return;
    }
    Editor editor(midi::parseMidiData(bench::makeCommandBytes(MILLION)));
    auto& rows = editor.state.listbox_data;
    Flood sender;
    editor.state.midi.chosen.input = "Bench Output:out (JACK)";
    const std::vector<Bytes> flood = floodMessages();

    std::vector<double> batch_ms;
    const auto handle = [&](const std::string& key) {
        const auto start = Clock::now();
        app::dispatch(*editor.context, editor.window->eventFor(key));
        editor.window->repaint();
        if (key == core::events::CAPTURE_ARRIVED) {
            batch_ms.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    };
    editor.window->setEventHandler(handle);
    std::size_t lost = 0;
    for (auto _ : bench_state) {
        const core::Event capture{std::string(core::events::CAPTURE), {}, {rows.size() / 2}, {}};
        ports::toggleCapture(*editor.context, capture);
        sender.play(flood);
        const auto deadline = Clock::now() + 10s; // only when messages were lost
        // As the window looks at a running capture.
        while (editor.state.midi.capture && editor.state.midi.capture->rows < FLOOD &&
               Clock::now() < deadline) {
            std::this_thread::sleep_for(core::CAPTURE_WATCH_INTERVAL);
            if (core::captureWaiting(editor.state)) {
                handle(std::string(core::events::CAPTURE_ARRIVED));
            }
        }
        ports::toggleCapture(*editor.context, capture);
        lost += FLOOD - std::min(FLOOD, rows.size() - MILLION);
        if (rows.size() > MILLION + FLOOD) {
            bench_state.SkipWithError("more rows than messages sent");
        }
        editor.state.history.undo(rows);
        editor.state.history.clear();
    }
    editor.window->setEventHandler({});
    if (editor.popups.first_message) {
        bench_state.SkipWithError(("popup: " + *editor.popups.first_message).c_str());
    }
    const double total = std::accumulate(batch_ms.begin(), batch_ms.end(), 0.0);
    bench_state.counters["batches"] = static_cast<double>(batch_ms.size());
    bench_state.counters["ms_per_batch"] =
        batch_ms.empty() ? 0 : total / static_cast<double>(batch_ms.size());
    bench_state.counters["max_ms_per_batch"] =
        batch_ms.empty() ? 0 : *std::max_element(batch_ms.begin(), batch_ms.end());
    bench_state.counters["lost"] = static_cast<double>(lost);
}

// A port of the benchmark's own that notes when each message arrives.
class ArrivalClock {
public:
    struct Arrival {
        Clock::time_point at;
        std::size_t bytes;
    };

    ArrivalClock() : in_(RtMidi::UNIX_JACK, "Bench Input") {
        in_.setCallback(&ArrivalClock::arrived, this);
        in_.openVirtualPort("in");
    }

    std::vector<Arrival> waitForBytes(std::size_t count) {
        std::unique_lock lock(mutex_);
        arrival_.wait_for(lock, 10s,
                          [&] { return bytes_ >= count; }); // that long only when some were lost
        bytes_ = 0;
        return std::exchange(arrivals_, {});
    }

private:
    static void arrived(double /*seconds*/, std::vector<unsigned char>* message, void* self) {
        auto& clock = *static_cast<ArrivalClock*>(self);
        {
            const std::lock_guard lock(clock.mutex_);
            clock.arrivals_.push_back({Clock::now(), message->size()});
            clock.bytes_ += message->size();
        }
        clock.arrival_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable arrival_;
    std::vector<Arrival> arrivals_;
    std::size_t bytes_ = 0;
    RtMidiIn in_; // last: it closes first
};

// Send All Rows of 3,000 rows, timed where they arrive. JACK hands over messages once a period,
// so only the mean rate can be measured: from the first message's arrival to the last's, over
// the bytes a cable carries in between (all but the last message's).
void BM_SendRate(benchmark::State& bench_state) {
    if (skippedWithoutJack(bench_state)) {
        return;
    }
    midi::RowList rows;
    for (std::size_t row = 0; row < SENT_ROWS; ++row) {
        rows.push_back(
            midi::makeCommandRow("", midi::NOTE_ON, static_cast<int>(row % 128), 100, 0));
    }
    const std::size_t total = SENT_ROWS * 3;
    Editor editor(std::move(rows));
    ArrivalClock receiver;
    editor.state.midi.chosen.output = "Bench Input:in (JACK)";
    double span_us = 0;
    double carried_bytes = 0;
    std::size_t lost = 0;
    for (auto _ : bench_state) {
        ports::sendAllRows(*editor.context, {std::string(core::events::SEND_ALL_ROWS), {}, {}, {}});
        const auto arrivals = receiver.waitForBytes(total);
        std::size_t received = 0;
        for (const auto& arrival : arrivals) {
            received += arrival.bytes;
        }
        lost += total - std::min(total, received);
        if (arrivals.size() > 1) {
            span_us +=
                std::chrono::duration<double, std::micro>(arrivals.back().at - arrivals.front().at)
                    .count();
            carried_bytes += static_cast<double>(received - arrivals.back().bytes);
        }
    }
    if (editor.popups.first_message) {
        bench_state.SkipWithError(("popup: " + *editor.popups.first_message).c_str());
    }
    const double us_per_byte = carried_bytes > 0 ? span_us / carried_bytes : 0;
    bench_state.counters["us_per_byte"] = us_per_byte;
    bench_state.counters["cable_us_per_byte"] =
        static_cast<double>(ports::CABLE_TIME_PER_BYTE.count());
    // One period early or late at either end is all the measure can tell apart.
    bench_state.counters["period_share"] =
        span_us > 0 ? static_cast<double>(JACK_PERIOD.count()) *
                          static_cast<double>(bench_state.iterations()) / span_us
                    : 0;
    bench_state.counters["lost"] = static_cast<double>(lost);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    JackServer::period_frames = 128;
    // A name of its own, so that the benchmarks can run while the JACK tests hold theirs.
    jack = JackServer::start("sorvane-bench", no_jack_reason);
    benchmark::RegisterBenchmark("Capture/10000", BM_Capture)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("SendRate/3000", BM_SendRate)
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    jack.reset();
    return 0;
}
