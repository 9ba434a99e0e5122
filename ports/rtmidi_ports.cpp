#include "ports/rtmidi_ports.hpp"

#include "core/first_reason.hpp"
#include "ports/closing_threads.hpp"
#include "ports/midi_systems.hpp"
#include "ports/rtmidi_jack_close.hpp"

#include <RtMidi.h>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string_view>
#include <utility>

namespace ports {

namespace {

constexpr const char* OUTPUT_PORT_NAME = "Sorvane Editor output";
constexpr const char* INPUT_PORT_NAME = "Sorvane Editor input";

// Where an RtMidi object reports a problem instead of printing it (and, for an error, instead
// of throwing it). What it reports during a call of ours is kept for that call to throw; what
// an open input reports later goes on to its receiver.
class ErrorRecorder {
public:
    void watch(RtMidi& midi) { midi.setErrorCallback(&ErrorRecorder::report, this); }

    void throwIfReported() {
        std::optional<std::string> reported;
        {
            const std::lock_guard lock(mutex_);
            reported = std::exchange(first_, std::nullopt);
        }
        if (reported) {
            throw core::PortError(*reported);
        }
    }

    void forwardTo(std::function<void(std::string_view)> failed) {
        std::optional<std::string> reported;
        {
            const std::lock_guard lock(mutex_);
            forward_ = failed;
            reported = std::exchange(first_, std::nullopt);
        }
        if (reported && failed) {
            failed(*reported);
        }
    }

private:
    static void report(RtMidiError::Type type, const std::string& text, void* self) {
        if (type == RtMidiError::DEBUG_WARNING) {
            return;
        }
        auto& recorder = *static_cast<ErrorRecorder*>(self);
        std::function<void(std::string_view)> forward;
        {
            const std::lock_guard lock(recorder.mutex_);
            if (!recorder.forward_) {
                if (!recorder.first_) {
                    recorder.first_ = text;
                }
                return;
            }
            forward = recorder.forward_;
        }
        forward(text);
    }

    std::mutex mutex_;
    std::optional<std::string> first_;
    std::function<void(std::string_view)> forward_;
};

struct System {
    RtMidi::Api api;
    std::string suffix; // after each port's name, as " (JACK)"
};

std::string displayName(RtMidi::Api api) {
    switch (api) {
    case RtMidi::LINUX_ALSA:
        return "ALSA";
    case RtMidi::UNIX_JACK:
        return "JACK";
    default:
        return RtMidi::getApiDisplayName(api);
    }
}

bool canStart(RtMidi::Api api) {
    switch (api) {
    case RtMidi::LINUX_ALSA:
        return alsaSequencerOpens();
    case RtMidi::UNIX_JACK:
        return jackServerAnswers();
    case RtMidi::RTMIDI_DUMMY: // built when there is no system at all: it has no ports
        return false;
    default: // the systems of other platforms: RtMidi's constructor tells
        return true;
    }
}

std::vector<System> systemsThatStart() {
    std::vector<RtMidi::Api> apis;
    RtMidi::getCompiledApi(apis);
    std::vector<System> systems;
    for (const RtMidi::Api api : apis) {
        if (canStart(api)) {
            systems.push_back({api, " (" + displayName(api) + ")"});
        }
    }
    return systems;
}

// Midi is RtMidiIn or RtMidiOut; the recorder must outlive the client.
template <class Midi> std::unique_ptr<Midi> newClient(RtMidi::Api api, ErrorRecorder& errors) {
    auto midi = std::make_unique<Midi>(api, CLIENT_NAME);
    errors.watch(*midi);
    errors.throwIfReported();
    return midi;
}

template <class Midi> std::vector<std::string> portNames(Midi& midi) {
    std::vector<std::string> names;
    const unsigned int count = midi.getPortCount();
    for (unsigned int number = 0; number < count; ++number) {
        names.push_back(midi.getPortName(number));
    }
    return names;
}

// A system that fails while it is listed is left out, as one that cannot start is.
template <class Midi> std::vector<std::string> listedNames() {
    std::vector<std::string> names;
    for (const System& system : systemsThatStart()) {
        try {
            ErrorRecorder errors;
            const auto midi = newClient<Midi>(system.api, errors);
            const std::vector<std::string> ports = portNames(*midi);
            errors.throwIfReported();
            for (const std::string& port : ports) {
                names.push_back(port + system.suffix);
            }
        } catch (const RtMidiError&) {
        } catch (const core::PortError&) {
        }
    }
    return names;
}

template <class Midi> struct FoundPort {
    std::unique_ptr<Midi> midi; // a client of the port's system
    unsigned int number = 0;    // the port's number there now
    RtMidi::Api api = RtMidi::UNSPECIFIED;
};

// The port of a listed name, looked for again now: its number may have changed.
template <class Midi> FoundPort<Midi> findPort(const std::string& name, ErrorRecorder& errors) {
    for (const System& system : systemsThatStart()) {
        if (!name.ends_with(system.suffix)) {
            continue;
        }
        const std::string port = name.substr(0, name.size() - system.suffix.size());
        auto midi = newClient<Midi>(system.api, errors);
        const std::vector<std::string> ports = portNames(*midi);
        errors.throwIfReported();
        for (unsigned int number = 0; number < ports.size(); ++number) {
            if (ports[number] == port) {
                return {std::move(midi), number, system.api};
            }
        }
    }
    throw core::PortError("MIDI port not found: " + name);
}

// What a client reports once its owner is gone has nobody to go to.
void ignoreError(RtMidiError::Type /*type*/, const std::string& /*text*/, void* /*self*/) {}

// Hands the client over to be closed: a JACK output on a closing thread (see
// rtmidi_jack_close.cpp), which also keeps a server that is gone from holding up the window; other
// systems' outputs close at once. From here on its errors reach no recorder: the recorder goes
// with the port object.
void closeOutput(std::unique_ptr<RtMidiOut> out, ClosingThreads& closing) {
    if (!out) {
        return;
    }
    out->setErrorCallback(&ignoreError, nullptr);
    if (out->getCurrentApi() != RtMidi::UNIX_JACK) {
        out->closePort();
        return;
    }
    closing.close([held = std::make_shared<std::unique_ptr<RtMidiOut>>(std::move(out))] {
        closeJackOutput(std::move(*held));
    });
}

class RtMidiOutput : public core::MidiOutput {
public:
    RtMidiOutput(const std::string& name, std::shared_ptr<ClosingThreads> closing)
        : closing_(std::move(closing)) {
        FoundPort<RtMidiOut> found = findPort<RtMidiOut>(name, errors_);
        out_ = std::move(found.midi);
        try {
            out_->openPort(found.number, OUTPUT_PORT_NAME);
            errors_.throwIfReported();
        } catch (...) {
            closeOutput(std::move(out_), *closing_);
            throw;
        }
        if (found.api == RtMidi::UNIX_JACK) {
            watch_ = std::make_unique<JackServerWatch>(
                [this](std::string_view reason) { server_gone_.set(reason); });
            watch_->waitForNextCycle(); // the first message must not go before the connection
        }
    }
    RtMidiOutput(const RtMidiOutput&) = delete;
    RtMidiOutput& operator=(const RtMidiOutput&) = delete;
    ~RtMidiOutput() override {
        watch_.reset();
        closeOutput(std::move(out_), *closing_);
    }

    void send(std::span<const std::uint8_t> message) override {
        if (message.empty()) {
            return;
        }
        // Refused before RtMidi's JACK output would wait, forever, for a server that is gone.
        if (const auto reason = server_gone_.get()) {
            throw core::PortError(*reason);
        }
        try {
            out_->sendMessage(message.data(), message.size());
        } catch (const RtMidiError& error) {
            throw core::PortError(error.what());
        }
        errors_.throwIfReported();
    }

private:
    std::shared_ptr<ClosingThreads> closing_;
    ErrorRecorder errors_; // first: it hears the port closing
    // JACK's message once its server went away; it stays, so that every send after it fails.
    core::FirstReason server_gone_;
    std::unique_ptr<RtMidiOut> out_;
    std::unique_ptr<JackServerWatch> watch_;
};

class RtMidiInput : public core::MidiInput {
public:
    RtMidiInput(const std::string& name, core::InputReceiver receiver,
                std::shared_ptr<ClosingThreads> closing)
        : closing_(std::move(closing)),
          receiver_(std::make_shared<core::InputReceiver>(std::move(receiver))) {
        FoundPort<RtMidiIn> found = findPort<RtMidiIn>(name, errors_);
        in_ = std::move(found.midi);
        // System exclusive messages too, so that they can be counted; the capture queue drops
        // clock and active sensing.
        in_->ignoreTypes(false, false, false);
        in_->setCallback(&RtMidiInput::deliver, receiver_.get());
        in_->openPort(found.number, INPUT_PORT_NAME);
        errors_.throwIfReported();
        errors_.forwardTo(receiver_->failed);
        if (found.api == RtMidi::UNIX_JACK) {
            // On JACK's thread: what it calls takes no lock (the capture's queue).
            watch_ = std::make_unique<JackServerWatch>([this](std::string_view reason) {
                server_gone_.store(true, std::memory_order_release);
                if (receiver_->failed) {
                    receiver_->failed(reason);
                }
            });
            watch_->waitForNextCycle(); // listening once open: nothing sent after is missed
        }
    }
    RtMidiInput(const RtMidiInput&) = delete;
    RtMidiInput& operator=(const RtMidiInput&) = delete;
    // Closing returns once the callback has run for the last time, so that what it delivered
    // before is all there is; the receiver stays until then, and what the system reports while
    // closing is no failure of the capture. An input whose server went away delivers nothing
    // more, and closing it may wait for that server: it closes on a closing thread.
    ~RtMidiInput() override {
        watch_.reset();
        errors_.forwardTo({});
        in_->setErrorCallback(&ignoreError, nullptr);
        if (!server_gone_.load(std::memory_order_acquire)) {
            in_.reset();
            return;
        }
        closing_->close([held = std::make_shared<std::unique_ptr<RtMidiIn>>(std::move(in_)),
                         receiver = receiver_] { held->reset(); });
    }

private:
    // On the system's own thread, once for each complete message.
    static void deliver(double /*seconds*/, std::vector<unsigned char>* message, void* user) {
        auto& receiver = *static_cast<core::InputReceiver*>(user);
        if (message == nullptr || message->empty()) {
            return;
        }
        try {
            receiver.message(*message);
        } catch (const std::exception& error) { // must not unwind into the system's thread
            if (receiver.failed) {
                receiver.failed(error.what());
            }
        }
    }

    std::shared_ptr<ClosingThreads> closing_;
    std::shared_ptr<core::InputReceiver> receiver_; // shared with a closing thread
    std::atomic<bool> server_gone_{false};
    ErrorRecorder errors_;
    std::unique_ptr<RtMidiIn> in_;
    std::unique_ptr<JackServerWatch> watch_;
};

} // namespace

RtMidiPorts::RtMidiPorts() : closing_(std::make_shared<ClosingThreads>()) {}

RtMidiPorts::~RtMidiPorts() {
    closing_->joinAll();
}

std::vector<std::string> RtMidiPorts::outputNames() {
    return listedNames<RtMidiOut>();
}

std::vector<std::string> RtMidiPorts::inputNames() {
    return listedNames<RtMidiIn>();
}

std::unique_ptr<core::MidiOutput> RtMidiPorts::openOutput(const std::string& name) {
    try {
        return std::make_unique<RtMidiOutput>(name, closing_);
    } catch (const RtMidiError& error) {
        throw core::PortError(error.what());
    }
}

std::unique_ptr<core::MidiInput> RtMidiPorts::openInput(const std::string& name,
                                                        core::InputReceiver receiver) {
    try {
        return std::make_unique<RtMidiInput>(name, std::move(receiver), closing_);
    } catch (const RtMidiError& error) {
        throw core::PortError(error.what());
    }
}

} // namespace ports
