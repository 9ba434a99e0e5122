/*
 * Collects the root paths of the mounted volumes Qt reports as valid and ready, then has
 * syxFoldersOnVolumes filter them, testing each candidate on the real file system.
 */
#include "app/machine_volumes.hpp"

#include "app/card_volumes.hpp"

#include <QFileInfo>
#include <QStorageInfo>

namespace app {

std::vector<std::string> syxFoldersOnThisMachine() {
    std::vector<std::string> roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady()) {
            roots.push_back(volume.rootPath().toStdString());
        }
    }
    return syxFoldersOnVolumes(roots, [](const std::string& path) {
        return QFileInfo(QString::fromStdString(path)).isDir();
    });
}

} // namespace app
