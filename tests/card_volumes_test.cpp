#include "app/card_volumes.hpp"

#include <gtest/gtest.h>
#include <set>

namespace {

// A mount table as a Linux desktop writes it: system mounts, two cards, a USB stick without
// syx, a network share under /mnt and a name with a blank.
constexpr std::string_view MOUNT_TABLE =
    "proc /proc proc rw,nosuid,nodev,noexec,relatime 0 0\n"
    "/dev/sda2 / ext4 rw,relatime 0 0\n"
    "/dev/sdb1 /media/anna/SORVANE vfat rw,nosuid,nodev,uid=1000 0 0\n"
    "/dev/sdc1 /run/media/anna/CARD\\0402 exfat rw,nosuid,nodev 0 0\n"
    "/dev/sdd1 /media/anna/STICK vfat rw 0 0\n"
    "server:/share /mnt/backup nfs4 rw 0 0\n"
    "tmpfs /media tmpfs rw 0 0\n"
    "/dev/sde1 /mediaX/card vfat rw 0 0\n"
    "garbage\n";

TEST(CardVolumesTest, ListsTheSyxFolderOfEveryRemovableVolume) {
    const std::set<std::string> folders{"/media/anna/SORVANE/syx", "/run/media/anna/CARD 2/syx",
                                        "/mnt/backup/syx",         "/media/syx",
                                        "/mediaX/card/syx",        "/syx"};
    const auto is_folder = [&](const std::string& path) { return folders.contains(path); };
    EXPECT_EQ(app::syxFoldersOnVolumes(MOUNT_TABLE, is_folder),
              (std::vector<std::string>{"/media/anna/SORVANE/syx", "/run/media/anna/CARD 2/syx",
                                        "/mnt/backup/syx"}));
}

TEST(CardVolumesTest, NoVolumesNoFolders) {
    EXPECT_TRUE(app::syxFoldersOnVolumes("", [](const std::string&) { return true; }).empty());
}

} // namespace
