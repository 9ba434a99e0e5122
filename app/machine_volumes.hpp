#pragma once

#include <string>
#include <vector>

namespace app {

// The `syx` folder of every removable volume mounted on this machine, for the side bar of the
// start-up folder chooser. Qt knows each system's volumes: mount points, /Volumes, drive letters.
std::vector<std::string> syxFoldersOnThisMachine();

} // namespace app
