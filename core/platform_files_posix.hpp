#pragma once

// What the POSIX systems' own files give platform_files_posix.cpp: the one call in which they
// differ when a file or a folder is flushed.
namespace core {

// Asks the device to hold what was written through the descriptor; false, with errno set, when
// it could not.
bool flushDescriptor(int descriptor);

} // namespace core
