#pragma once

#include "core/state.hpp"

// The commands of the system exclusive dumps (.syx) on the card.
namespace ports {

// "Send SYX File": the complete system exclusive messages of the selected dump, in order, to the
// chosen output at a cable's pace, with a pause after each for the instrument to store it.
void sendSyxFile(core::Context& context, const core::Event& event);

} // namespace ports
