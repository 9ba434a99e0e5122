// An instrument or a monitor on a JACK server, for the end-to-end test of the dumps:
//   jack_sysex_peer play <client> <dump file>
//     registers <client>:out and says "ready"; once a line comes on standard input it writes the
//     dump's complete system exclusive messages to the port, one a period, and says "sent" four
//     periods after the last, by when every client listening has had it; then it ends.
//   jack_sysex_peer record <client> <file>
//     registers <client>:in and appends the bytes of every message that arrives to the file, as
//     they arrive, until it is stopped (SIGTERM or SIGINT).
// Exit status 1 with the reason on standard error when the server cannot be reached or a
// message does not fit in a period's buffer.
#include "midi/sysex.hpp"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <jack/jack.h>
#include <jack/midiport.h>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

volatile std::sig_atomic_t stopped = 0;

void stop(int /*signal*/) {
    stopped = 1;
}

int failWith(const std::string& reason) {
    std::cerr << "jack_sysex_peer: " << reason << '\n';
    return 1;
}

struct Player {
    jack_port_t* port = nullptr;
    midi::EncodedMessages messages;
    std::atomic<bool> started{false};
    std::atomic<bool> failed{false};
    std::atomic<bool> done{false};
    std::size_t next = 0;       // the process thread's own
    int periods_after_last = 0; // the process thread's own

    static int process(jack_nframes_t frames, void* self) {
        auto& player = *static_cast<Player*>(self);
        void* buffer = jack_port_get_buffer(player.port, frames);
        jack_midi_clear_buffer(buffer);
        if (!player.started.load(std::memory_order_acquire) || player.done) {
            return 0;
        }
        if (player.next < player.messages.size()) {
            const auto message = player.messages[player.next++];
            if (jack_midi_event_write(buffer, 0, message.data(), message.size()) != 0) {
                player.failed = true;
                player.done = true;
            }
        } else if (++player.periods_after_last >= 4) {
            player.done = true;
        }
        return 0;
    }
};

struct Recorder {
    static constexpr std::size_t ROOM = std::size_t{16} << 20;
    jack_port_t* port = nullptr;
    std::unique_ptr<std::uint8_t[]> bytes = std::make_unique<std::uint8_t[]>(ROOM);
    std::atomic<std::size_t> size{0};

    static int process(jack_nframes_t frames, void* self) {
        auto& recorder = *static_cast<Recorder*>(self);
        void* buffer = jack_port_get_buffer(recorder.port, frames);
        const jack_nframes_t count = jack_midi_get_event_count(buffer);
        std::size_t size = recorder.size.load(std::memory_order_relaxed);
        for (jack_nframes_t at = 0; at < count; ++at) {
            jack_midi_event_t event;
            if (jack_midi_event_get(&event, buffer, at) == 0 && size + event.size <= ROOM) {
                std::copy(event.buffer, event.buffer + event.size, recorder.bytes.get() + size);
                size += event.size;
            }
        }
        recorder.size.store(size, std::memory_order_release);
        return 0;
    }
};

int play(jack_client_t* client, const std::string& name, const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> content{std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>()};
    Player player;
    player.messages = midi::splitSysex(content).messages;
    player.port = jack_port_register(client, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    if (player.port == nullptr ||
        jack_set_process_callback(client, &Player::process, &player) != 0 ||
        jack_activate(client) != 0) {
        return failWith("no port for " + name);
    }
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
    player.started.store(true, std::memory_order_release);
    while (!player.done && stopped == 0) {
        std::this_thread::sleep_for(5ms);
    }
    jack_deactivate(client);
    if (player.failed) {
        return failWith("a message did not fit in a period's buffer");
    }
    std::cout << "sent" << std::endl;
    return 0;
}

int record(jack_client_t* client, const std::string& name, const std::string& file) {
    Recorder recorder;
    recorder.port = jack_port_register(client, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    std::ofstream out(file, std::ios::binary | std::ios::app);
    if (recorder.port == nullptr || !out ||
        jack_set_process_callback(client, &Recorder::process, &recorder) != 0 ||
        jack_activate(client) != 0) {
        return failWith("no port for " + name);
    }
    std::cout << "ready" << std::endl;
    std::size_t written = 0;
    for (bool last = false; !last;) {
        last = stopped != 0;
        const std::size_t size = recorder.size.load(std::memory_order_acquire);
        out.write(reinterpret_cast<const char*>(recorder.bytes.get() + written),
                  static_cast<std::streamsize>(size - written));
        out.flush();
        written = size;
        std::this_thread::sleep_for(10ms);
    }
    jack_deactivate(client);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        return failWith("usage: jack_sysex_peer play|record <client> <file>");
    }
    const std::string mode = argv[1];
    const std::string name = argv[2];
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    jack_status_t status{};
    jack_client_t* client = jack_client_open(name.c_str(), JackNoStartServer, &status);
    if (client == nullptr) {
        return failWith("no JACK server to be had");
    }
    const int result = mode == "play"     ? play(client, name, argv[3])
                       : mode == "record" ? record(client, name, argv[3])
                                          : failWith("no mode " + mode);
    jack_client_close(client);
    return result;
}
