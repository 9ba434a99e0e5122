#pragma once

#include <functional>
#include <string>
#include <vector>

namespace app {

// The `syx` folder at the top of every removable volume among the given mount roots, in their
// order. Removable: mounted under /media, /run/media or /mnt (Linux), under /Volumes (macOS), or a
// drive root such as "D:/" (Windows). Roots use forward slashes, as Qt writes them. Pure, so a
// fixture list can stand in for the machine's.
std::vector<std::string>
syxFoldersOnVolumes(const std::vector<std::string>& volume_roots,
                    const std::function<bool(const std::string&)>& is_folder);

} // namespace app
