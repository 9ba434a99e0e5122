#pragma once

#include "core/state.hpp"

#include <string_view>

namespace ports {

// "MIDI Ports...": the output and input for the run, chosen among the ports found now.
void choosePorts(core::Context& context, const core::Event& event);
// "Send Row": the selected row's bytes, as Save File writes them, to the chosen output; several
// selected rows in their order, as Send All Rows sends the list.
void sendRow(core::Context& context, const core::Event& event);
// "Send All Rows": every row but the SPP rows, at the pace of a MIDI cable.
void sendAllRows(core::Context& context, const core::Event& event);
// "Capture from MIDI Input", or "Stop Capture" while one is under way.
void toggleCapture(core::Context& context, const core::Event& event);
// Escape: stops a capture under way; nothing otherwise.
void stopCaptureKey(core::Context& context, const core::Event& event);
// Puts in the rows of the messages a capture received since the last time.
void takeCapturedRows(core::Context& context, const core::Event& event);

// Ends a capture under way, if any: the rows captured so far stay, as one undo step, and the
// console says how many there were.
void stopCapture(core::Context& context);

} // namespace ports
