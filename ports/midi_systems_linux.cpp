/*
 * Probes ALSA and JACK by opening a client and closing it at once, and keeps one longer-lived JACK
 * client that reports the server's end and counts its cycles. JACK calls back on its own threads
 * with a raw pointer to the Client, so that object has to outlive the JACK client. The cycle count
 * is the one value passed between those threads and waitForNextCycle, which polls it.
 */
#include "ports/midi_systems.hpp"

#include <alsa/asoundlib.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <jack/jack.h>
#include <mutex>
#include <thread>

namespace ports {

namespace {

void ignoreAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                       const char* /*format*/, ...) {}

void ignoreJackMessage(const char* /*message*/) {}

} // namespace

bool alsaSequencerOpens() {
    static std::once_flag silenced;
    // Set before the first open, since a failing open is what prints.
    std::call_once(silenced, [] { snd_lib_error_set_handler(ignoreAlsaMessage); });
    snd_seq_t* sequencer = nullptr;
    if (snd_seq_open(&sequencer, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0) {
        return false;
    }
    snd_seq_close(sequencer);
    return true;
}

bool jackServerAnswers() {
    static std::once_flag silenced;
    std::call_once(silenced, [] {
        jack_set_error_function(ignoreJackMessage);
        jack_set_info_function(ignoreJackMessage);
    });
    jack_status_t status{};
    jack_client_t* client = jack_client_open(CLIENT_NAME, JackNoStartServer, &status);
    if (client == nullptr) {
        return false;
    }
    jack_client_close(client);
    return true;
}

// With no server, jack stays null and counting false, and the watch does nothing.
struct JackServerWatch::Client {
    jack_client_t* jack = nullptr;
    std::function<void(std::string_view reason)> stopped;
    std::atomic<std::uint64_t> cycles{0};
    bool counting = false; // active, with the counter as its process callback

    // On JACK's real-time thread: counts, nothing more.
    static int process(jack_nframes_t /*frames*/, void* self) {
        // Relaxed order is enough, as the count publishes no other data.
        static_cast<Client*>(self)->cycles.fetch_add(1, std::memory_order_relaxed);
        return 0;
    }

    static void shutDown(jack_status_t /*status*/, const char* reason, void* self) {
        auto& client = *static_cast<Client*>(self);
        client.stopped(reason != nullptr ? reason : "The JACK server stopped");
    }
};

JackServerWatch::JackServerWatch(std::function<void(std::string_view reason)> stopped)
    : client_(std::make_unique<Client>()) {
    // Stored before the callback is registered, because JACK may call shutDown from then on.
    client_->stopped = std::move(stopped);
    jack_status_t status{};
    client_->jack = jack_client_open(CLIENT_NAME, JackNoStartServer, &status);
    if (client_->jack != nullptr) {
        // Called from JACK's thread that listens to the server, active client or not.
        jack_on_info_shutdown(client_->jack, &Client::shutDown, client_.get());
        // The process callback has to be in place before activation; if either step fails,
        // counting stays false and waitForNextCycle returns at once instead of waiting out its
        // second.
        client_->counting =
            jack_set_process_callback(client_->jack, &Client::process, client_.get()) == 0 &&
            jack_activate(client_->jack) == 0;
    }
}

void JackServerWatch::waitForNextCycle() const {
    if (!client_->counting) {
        return;
    }
    // The cycle under way may not have counted yet: the second count is surely a new cycle.
    const std::uint64_t now = client_->cycles.load(std::memory_order_relaxed);
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // If the count was 41 at the call, 42 may belong to a cycle already begun, so the loop ends at
    // 43.
    while (client_->cycles.load(std::memory_order_relaxed) < now + 2 &&
           std::chrono::steady_clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

JackServerWatch::~JackServerWatch() {
    // Closing ends the callbacks before client_ frees the object they point to.
    if (client_->jack != nullptr) {
        jack_client_close(client_->jack);
    }
}

} // namespace ports
