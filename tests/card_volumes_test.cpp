#include "app/card_volumes.hpp"

#include <gtest/gtest.h>
#include <set>

namespace {

// Mount roots as the three systems report them: system mounts, cards under /media, /run/media
// (with a blank in the name) and /Volumes, a USB stick without syx, a network share under /mnt,
// the parents themselves, a look-alike parent, a card mounted twice and Windows drives.
const std::vector<std::string> VOLUME_ROOTS = {
    "/",
    "/boot/efi",
    "/media/anna/SORVANE",
    "/run/media/anna/CARD 2",
    "/media/anna/STICK",
    "/mnt/backup",
    "/media",
    "/Volumes",
    "/mediaX/card",
    "/Volumes/SORVANE",
    "/media/anna/SORVANE",
    "E:/",
    "D:/",
};

TEST(CardVolumesTest, ListsTheSyxFolderOfEveryRemovableVolumeOnce) {
    const std::set<std::string> folders{"/syx",
                                        "/boot/efi/syx",
                                        "/media/anna/SORVANE/syx",
                                        "/run/media/anna/CARD 2/syx",
                                        "/mnt/backup/syx",
                                        "/media/syx",
                                        "/Volumes/syx",
                                        "/mediaX/card/syx",
                                        "/Volumes/SORVANE/syx",
                                        "D:/syx"};
    const auto is_folder = [&](const std::string& path) { return folders.contains(path); };
    EXPECT_EQ(app::syxFoldersOnVolumes(VOLUME_ROOTS, is_folder),
              (std::vector<std::string>{"/media/anna/SORVANE/syx", "/run/media/anna/CARD 2/syx",
                                        "/mnt/backup/syx", "/Volumes/SORVANE/syx", "D:/syx"}));
}

TEST(CardVolumesTest, NoVolumesNoFolders) {
    EXPECT_TRUE(app::syxFoldersOnVolumes({}, [](const std::string&) { return true; }).empty());
}

} // namespace
