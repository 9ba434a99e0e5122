#pragma once

#include "core/state.hpp"

namespace tree {

// "Back Up Card...": the whole root folder tree copied into a new folder "syx backup
// YYYY-MM-DD HHMM" in a folder the user chooses (" 2", " 3"... when that name is taken), each
// file read back and compared, on a thread of its own with progress and Cancel. The card is only
// read. On a failure or Cancel the partial copy is removed again; a failure names the file and
// the system's message.
void backUpCard(core::Context& context, const core::Event& event);

} // namespace tree
