/*
 * Keeps the ports as entries in maps keyed by port name, which the test-side calls and the opened
 * ports share. Each opened port holds the same Shared as the FakePorts, so that state lives on
 * while a port is still open. One mutex guards the state, and receivers are called after it is
 * released. A send first waits if its output hangs, then fails if the port is gone, and only then
 * is recorded.
 */
#include "ports/fake_ports.hpp"

#include <algorithm>
#include <condition_variable>
#include <set>

namespace ports {

struct FakePorts::Shared {
    std::mutex mutex;
    std::condition_variable answered;
    // Names only pile up here: a vanished port stays in the public name lists, so it is still
    // listed but no longer opens.
    std::set<std::string> gone;
    std::map<std::string, std::vector<std::vector<std::uint8_t>>> sent;
    std::map<std::string, std::vector<std::chrono::steady_clock::time_point>> sent_at;
    std::map<std::string, std::size_t> hang_after;
    bool answering = false;
    std::map<std::string, core::InputReceiver*> open_inputs;

    // The caller must hold the mutex.
    bool isGone(const std::string& name) const { return gone.contains(name); }
};

// Shared is complete only in this file, so the header's member initializer has to call in here to
// create one.
std::shared_ptr<FakePorts::Shared> FakePorts::makeShared() {
    return std::make_shared<Shared>();
}

namespace {

void refuseUnknown(const std::vector<std::string>& names, const std::string& name) {
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        throw core::PortError("MIDI port not found: " + name);
    }
}

} // namespace

std::unique_ptr<core::MidiOutput> FakePorts::openOutput(const std::string& name) {
    class Output : public core::MidiOutput {
    public:
        Output(std::shared_ptr<Shared> shared, std::string name)
            : shared_(std::move(shared)), name_(std::move(name)) {}
        void send(std::span<const std::uint8_t> message) override {
            std::unique_lock lock(shared_->mutex);
            // The reference stays valid through the wait below, though the mutex is released
            // there: a std::map does not move its elements when others are inserted.
            auto& sent = shared_->sent[name_];
            // With hangAfter(name, 2) the first two sends pass, and the third finds two messages
            // recorded and waits.
            if (const auto hang = shared_->hang_after.find(name_);
                hang != shared_->hang_after.end() && sent.size() >= hang->second) {
                shared_->answered.wait(lock, [this] { return shared_->answering; });
            }
            // Tested after the wait, so a port that vanished while its send was hanging fails that
            // send once answer() is called.
            if (shared_->isGone(name_)) {
                throw core::PortError("MIDI port is gone: " + name_);
            }
            sent.emplace_back(message.begin(), message.end());
            shared_->sent_at[name_].push_back(std::chrono::steady_clock::now());
        }

    private:
        std::shared_ptr<Shared> shared_;
        std::string name_;
    };
    const std::lock_guard lock(shared_->mutex);
    refuseUnknown(outputs, name);
    if (shared_->isGone(name)) {
        throw core::PortError("MIDI port not found: " + name);
    }
    return std::make_unique<Output>(shared_, name);
}

std::unique_ptr<core::MidiInput> FakePorts::openInput(const std::string& name,
                                                      core::InputReceiver receiver) {
    class Input : public core::MidiInput {
    public:
        // Writes to the shared map without locking: openInput already holds the mutex, which
        // cannot be locked twice by one thread.
        Input(std::shared_ptr<Shared> shared, std::string name, core::InputReceiver receiver)
            : shared_(std::move(shared)), name_(std::move(name)), receiver_(std::move(receiver)) {
            shared_->open_inputs[name_] = &receiver_;
        }
        ~Input() override {
            const std::lock_guard lock(shared_->mutex);
            shared_->open_inputs.erase(name_);
        }
        // The shared map points at receiver_ inside this object, so a copy would leave that
        // pointer on the wrong one.
        Input(const Input&) = delete;
        Input& operator=(const Input&) = delete;

    private:
        std::shared_ptr<Shared> shared_;
        std::string name_;
        core::InputReceiver receiver_;
    };
    const std::lock_guard lock(shared_->mutex);
    refuseUnknown(inputs, name);
    if (shared_->isGone(name)) {
        throw core::PortError("MIDI port not found: " + name);
    }
    return std::make_unique<Input>(shared_, name, std::move(receiver));
}

std::vector<std::vector<std::uint8_t>> FakePorts::sent(const std::string& output) const {
    const std::lock_guard lock(shared_->mutex);
    // A name that has received nothing yields an empty list.
    return shared_->sent[output];
}

std::vector<std::chrono::steady_clock::time_point>
FakePorts::sentAt(const std::string& output) const {
    const std::lock_guard lock(shared_->mutex);
    return shared_->sent_at[output];
}

void FakePorts::vanish(const std::string& name) {
    core::InputReceiver* receiver = nullptr;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->gone.insert(name);
        if (const auto open = shared_->open_inputs.find(name); open != shared_->open_inputs.end()) {
            receiver = open->second;
        }
    }
    // Called without the mutex, so the receiver may itself call FakePorts or close its input
    // without a deadlock.
    if (receiver != nullptr && receiver->failed) {
        receiver->failed("MIDI port is gone: " + name);
    }
}

void FakePorts::hangAfter(const std::string& output, std::size_t sends) {
    const std::lock_guard lock(shared_->mutex);
    shared_->hang_after[output] = sends;
    // Undoes an earlier answer(), which otherwise lets every later send through.
    shared_->answering = false;
}

void FakePorts::answer() {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->answering = true;
    }
    shared_->answered.notify_all();
}

bool FakePorts::play(const std::string& input, const std::vector<std::uint8_t>& message) {
    core::InputReceiver* receiver = nullptr;
    {
        const std::lock_guard lock(shared_->mutex);
        const auto open = shared_->open_inputs.find(input);
        if (open == shared_->open_inputs.end()) {
            return false;
        }
        receiver = open->second;
    }
    receiver->message(message);
    return true;
}

} // namespace ports
