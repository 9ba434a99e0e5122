#pragma once

#include "core/state.hpp"

#include <cstddef>

namespace tree {

// "Back Up Card...": the whole root folder tree copied into a new folder "syx backup
// YYYY-MM-DD HHMM" in a folder the user chooses outside the card's volume (" 2", " 3"... when
// that name is taken), each file read back and compared, on a thread of its own with progress
// and Cancel. The card is only read. What cannot be read from the card is left out: the copy is
// kept as "syx backup YYYY-MM-DD HHMM (incomplete)", and a popup and the console list what is
// missing. On a failure of the destination or Cancel the partial copy is removed again; a failure
// names the file and the system's message.
void backUpCard(core::Context& context, const core::Event& event);

// Back Up Card's copy, asked for and reported as it does: true once a complete copy stands.
bool backUpWholeCard(core::Context& context);

// The most missing entries the popup of an incomplete backup lists; the console lists them all.
inline constexpr std::size_t BACKUP_POPUP_MISSING_LINES = 10;

} // namespace tree
