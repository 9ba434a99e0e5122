#pragma once

#include <QImage>

namespace ui {

// The tree's node icons, 16x16 with alpha: `folder_icon` a yellow folder, `file_icon` a pale
// page with its top right corner folded. Made on first use, so they may be asked for at any
// time; they are images, not pixmaps, which need the application object to exist.
const QImage& folderIcon();
const QImage& fileIcon();

} // namespace ui
