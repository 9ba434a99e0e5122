#pragma once

#include "core/state.hpp"
#include "midi/files.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace app {

// Replaces the file's content as one step: the bytes go to a new file beside it, reach the
// device, and only then take the file's place. On failure the old content stays and no
// temporary file is left.
std::optional<midi::FileError> saveBytesAtomically(const std::string& path,
                                                   std::span<const std::uint8_t> bytes);

// The "Save File" button: the row list into the selected command file as complete messages.
void saveFile(core::Context& context, const core::Event& event);

} // namespace app
