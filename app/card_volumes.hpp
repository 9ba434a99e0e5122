#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The `syx` folder of every mounted removable volume in a mount table written as
// /proc/self/mounts writes it: volumes mounted under /media, /run/media or /mnt. Pure, so a
// fixture table can stand in for the machine's.
std::vector<std::string>
syxFoldersOnVolumes(std::string_view mount_table,
                    const std::function<bool(const std::string&)>& is_folder);

// The same for this machine: /proc/self/mounts on Linux, the volumes under /Volumes on macOS.
std::vector<std::string> syxFoldersOnThisMachine();

} // namespace app
