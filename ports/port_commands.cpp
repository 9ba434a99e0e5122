/*
 * Carries out the MIDI menu commands on the state held in context.state.midi: the chosen ports,
 * the output opened for them and the capture under way. A send encodes rows into messages, gets
 * the output through chosenOutput, which opens it on first use, and runs a SendJob while a popup
 * shows its progress. A capture fills a queue from its input; takeCapturedRows moves what has
 * arrived into the row list, and stopCapture takes the rest and records the whole run for undo.
 */
#include "ports/port_commands.hpp"

#include "core/events.hpp"
#include "midi/reader.hpp"
#include "midi/writer.hpp"
#include "ports/send_job.hpp"
#include "ports/sending.hpp"

#include <algorithm>
#include <chrono>
#include <span>
#include <string>

namespace ports {

namespace {

namespace events = core::events;

bool isMarker(const midi::Row& row, midi::Marker marker) {
    const auto* marker_row = std::get_if<midi::MarkerRow>(&row);
    return marker_row != nullptr && marker_row->marker == marker;
}

// Sends the rows' messages; a send that ended early says why in a popup.
void sendRowMessages(core::Context& context, midi::EncodedMessages messages) {
    // Counted before the messages are moved into sendMessages.
    const std::size_t count = messages.size();
    const std::string text = "Sending " + std::to_string(count) + (count == 1 ? " row" : " rows") +
                             " to " + context.state.midi.chosen.output;
    if (const auto popup = sendMessages(context, std::move(messages), text).popup) {
        context.popups.message(*popup);
    }
}

// Where the rows of a capture started now go: after the selected row, or at the end.
std::size_t captureStart(const core::Context& context, const core::Event& event) {
    const auto& rows = context.state.listbox_data;
    // A selection past the end of the list counts as none: with 10 rows, position 4 gives 5, while
    // position 12 gives 10.
    if (event.list_selection.empty() || event.list_selection.front() >= rows.size()) {
        return rows.size();
    }
    return event.list_selection.front() + 1;
}

void startCapture(core::Context& context, const core::Event& event) {
    core::MidiSession& midi = context.state.midi;
    if (!core::isMidiFileSelected(context.state)) {
        context.popups.message(core::NO_COMMAND_FILE);
        return;
    }
    if (midi.chosen.input.empty() || context.ports == nullptr) {
        context.popups.message(NO_INPUT);
        return;
    }
    // The capture is created only once the input is listening, so a failure here leaves no capture
    // in the state.
    auto listening = listenToChosenInput<core::ChannelMessages>(context, midi.capture_room);
    if (!listening) {
        return;
    }
    midi.capture.emplace();
    midi.capture->input = std::move(listening->input);
    midi.capture->queue = std::move(listening->queue);
    midi.capture->first_row = captureStart(context, event);
    midi.capture->port = midi.chosen.input;
    context.console << "Capture from MIDI input " << midi.chosen.input << '\n';
}

// Turns what the capture received into rows, after the rows it put in before. The reader of
// the command files makes them, so a captured row reads as the same bytes read from a file.
// Returns why the input stopped, if it did.
std::optional<std::string> putInCapturedRows(core::Context& context) {
    // Needs a capture under way; both callers test for one first.
    core::Capture& capture = *context.state.midi.capture;
    core::InputBatch batch = capture.queue->take();
    capture.sysex_left_out += batch.left_out;
    capture.lost += batch.lost;
    midi::RowList rows = midi::parseMidiData(batch.bytes);
    // Timing clocks arrive continuously, 24 to a quarter note, and would bury the played rows.
    std::erase_if(rows, [](const midi::Row& row) { return isMarker(row, midi::Marker::Clock); });
    if (!rows.empty()) {
        auto& list = context.state.listbox_data;
        // With first_row 5 and 3 rows already in, two new rows go to 8 and 9, and the list is
        // refreshed at 9. This holds only while nothing else adds or removes rows above that point
        // during the capture.
        const std::size_t at = capture.first_row + capture.rows;
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at),
                    std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
        capture.rows += rows.size();
        context.views.refreshList(at + rows.size() - 1);
    }
    return std::move(batch.failure);
}

} // namespace

// Returns the open output, opening it if needed, or null after telling the user why there is none.
// The output stays in the state for later sends, and a caller's shared pointer keeps it alive even
// after the state drops it.
std::shared_ptr<core::MidiOutput> chosenOutput(core::Context& context) {
    core::MidiSession& midi = context.state.midi;
    if (midi.chosen.output.empty() || context.ports == nullptr) {
        context.popups.message(NO_OUTPUT);
        return nullptr;
    }
    if (!midi.output) {
        try {
            midi.output = context.ports->openOutput(midi.chosen.output);
        } catch (const core::PortError& error) {
            context.popups.message(error.what());
            return nullptr;
        }
    }
    return midi.output;
}

// Runs the messages as a SendJob and waits in a popup until it finishes, stalls or is cancelled.
// The outcome carries the number of messages sent, and a text to show if the send stalled or
// failed. Without an output or messages it is empty, so the count divided by below is never zero.
SendOutcome sendMessages(core::Context& context, midi::EncodedMessages messages,
                         std::string_view text, std::chrono::microseconds pause) {
    std::shared_ptr<core::MidiOutput> output = chosenOutput(context);
    if (!output || messages.empty()) {
        return {};
    }
    const std::size_t count = messages.size();
    const core::SendTimings timings = context.state.midi.send_timings;
    const auto job =
        SendJob::start(std::move(output), std::move(messages), timings.per_byte, pause);
    bool stalled = false;
    const bool not_cancelled = context.popups.waitFor(text, [&]() -> std::optional<double> {
        // Tested before the stall, so a job that has just finished is not reported as stalled.
        // Returning no value ends the wait; otherwise the value is the progress, 0.25 for 3
        // messages of 12.
        if (job->finished()) {
            return std::nullopt;
        }
        if (const auto since = job->sendingSince();
            since && std::chrono::steady_clock::now() - *since >= timings.stall_limit) {
            stalled = true;
            return std::nullopt;
        }
        return static_cast<double>(job->messagesSent()) / static_cast<double>(count);
    });
    // Cancelled or stalled. A job that does not stop is counted as left running, and the state
    // lets go of its output so that the next send opens one anew.
    if (!job->finished()) {
        if (!job->stop()) {
            ++context.state.midi.sends_left_running;
        }
        context.state.midi.output.reset();
    }
    SendOutcome outcome{job->messagesSent(), std::nullopt};
    if (stalled) {
        // A stall is reported ahead of any error from the job, and a cancelled send reports no
        // error, since the user ended it.
        outcome.popup = "The MIDI output stopped answering";
    } else if (const auto error = job->error(); not_cancelled && error) {
        // The output that failed is dropped, so the next send tries to open the port again.
        context.state.midi.output.reset();
        outcome.popup = *error;
    }
    return outcome;
}

void choosePorts(core::Context& context, const core::Event& /*event*/) {
    std::vector<std::string> outputs;
    std::vector<std::string> inputs;
    if (context.ports != nullptr) {
        outputs = context.ports->outputNames();
        inputs = context.ports->inputNames();
    }
    core::MidiSession& midi = context.state.midi;
    const auto choice = core::ask(context.popups, core::PortsRequest{outputs, inputs, midi.chosen});
    if (!choice) {
        return;
    }
    // Keeps the open output matched to the chosen name: chosenOutput would otherwise go on
    // returning the old port. Choosing the same name again leaves it open.
    if (choice->output != midi.chosen.output) {
        midi.output.reset();
    }
    midi.chosen = *choice;
}

namespace {

// Every row of the list, or every selected row, but the SPP rows, whose position the row does
// not keep: the console says how many were left out.
midi::EncodedMessages messagesOf(core::Context& context, std::span<const std::size_t> chosen) {
    // An empty selection means the whole list. Positions in a selection are not checked here and
    // must lie within the rows.
    const midi::RowList& rows = context.state.listbox_data;
    const std::size_t count = chosen.empty() ? rows.size() : chosen.size();
    midi::EncodedMessages messages;
    // Room for three bytes a row, the length of the longest channel message; the buffer still
    // grows if more are needed.
    messages.bytes.reserve(count * 3);
    messages.ends.reserve(count);
    std::size_t spp_rows = 0;
    const auto add = [&](const midi::Row& row) {
        if (isMarker(row, midi::Marker::SPP)) {
            ++spp_rows;
        } else {
            messages.append(row);
        }
    };
    if (chosen.empty()) {
        std::for_each(rows.begin(), rows.end(), add);
    } else {
        for (const std::size_t position : chosen) {
            add(rows[position]);
        }
    }
    if (spp_rows > 0) {
        context.console << "Not sent: " << spp_rows << " SPP rows\n";
    }
    return messages;
}

} // namespace

void sendRow(core::Context& context, const core::Event& event) {
    const auto& rows = context.state.listbox_data;
    // Several rows go as Send All Rows sends the list.
    if (const auto chosen = core::selectedRows(context.state, event); chosen.size() > 1) {
        // Asked for before the rows are encoded, so that without an output the console does not
        // report SPP rows as left out of a send that never began.
        if (chosenOutput(context)) {
            sendRowMessages(context, messagesOf(context, chosen));
        }
        return;
    }
    if (event.list_selection.empty() || event.list_selection.front() >= rows.size()) {
        context.popups.message("You must select a row to send");
        return;
    }
    const midi::Row& row = rows[event.list_selection.front()];
    // The row does not keep the position a Song Position Pointer carries.
    if (isMarker(row, midi::Marker::SPP)) {
        context.popups.message("SPP rows cannot be sent");
        return;
    }
    midi::EncodedMessages message;
    message.append(row);
    sendRowMessages(context, std::move(message));
}

void sendAllRows(core::Context& context, const core::Event& /*event*/) {
    // Opens the output before encoding, as for several rows in sendRow. A list of nothing but SPP
    // rows then gives no messages, and sendMessages returns without starting a job.
    if (!chosenOutput(context)) {
        return;
    }
    sendRowMessages(context, messagesOf(context, {}));
}

void toggleCapture(core::Context& context, const core::Event& event) {
    if (context.state.midi.capture) {
        stopCapture(context);
    } else {
        startCapture(context, event);
    }
}

void stopCaptureKey(core::Context& context, const core::Event& /*event*/) {
    stopCapture(context);
}

void takeCapturedRows(core::Context& context, const core::Event& /*event*/) {
    if (!context.state.midi.capture) {
        return; // arrived after the capture stopped, which took it in
    }
    if (const auto failure = putInCapturedRows(context)) {
        // Stopped before the message is shown, so the capture is already over while the popup is
        // up. The failure text is held here, apart from the capture that stopCapture destroys.
        stopCapture(context);
        context.popups.message(*failure);
    }
}

void stopCapture(core::Context& context) {
    std::optional<core::Capture>& capture = context.state.midi.capture;
    if (!capture) {
        return;
    }
    // Closed first: nothing arrives after this, so the last batch is the last one.
    capture->input.reset();
    putInCapturedRows(context);
    // Recorded after the last batch, so one undo step covers every batch of the run; a capture
    // without rows adds no step.
    if (capture->rows > 0) {
        context.state.history.record(
            core::row_change::InsertRun{capture->first_row, capture->rows, {}});
    }
    context.console << "Capture stopped: " << capture->rows << " rows, " << capture->sysex_left_out
                    << " system exclusive messages left out";
    if (capture->lost > 0) {
        context.console << ", " << capture->lost << " messages lost: the capture could not keep up";
    }
    context.console << '\n';
    // Cleared last, because the lines above still read its counts. From here takeCapturedRows
    // ignores late events and toggleCapture starts a new capture.
    capture.reset();
}

} // namespace ports
