#pragma once

#include "core/state.hpp"

// The commands of the system exclusive dumps (.syx) on the card.
namespace ports {

// "Send SYX File": the complete system exclusive messages of the selected dump, in order, to the
// chosen output at a cable's pace, with a pause after each for the instrument to store it.
void sendSyxFile(core::Context& context, const core::Event& event);

// "Receive SYX File...": a new dump, named by the person, in the selected folder (the folder of
// the selected file; the root when nothing is selected), never over a file already there. The
// name is taken with an empty file before anything is played, so that a name the card cannot
// hold is refused first; that file goes again when nothing is written into it. The chosen input
// is listened to in a dialog that counts what arrives; Done writes the complete system exclusive
// messages in order and selects the new file, Cancel writes nothing. A write that fails keeps the
// messages and asks for another place; a port that stops offers to save those already complete.
// Everything else that arrives is ignored.
void receiveSyxFile(core::Context& context, const core::Event& event);

} // namespace ports
