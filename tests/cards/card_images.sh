#!/usr/bin/env bash
# Runs the card file-system tests on a small FAT32 image (fusefat) and a small exFAT image
# (exfat-fuse on a loop device). Where images cannot be made or mounted here (no root, no
# loop device or /dev/fuse, missing tools), it says why and exits 77, which ctest counts as
# skipped.
set -uo pipefail
tests_binary=$1
skip() {
    echo "card images skipped: $*"
    exit 77
}
[[ $(id -u) -eq 0 ]] || skip "mounting needs root"
[[ -e /dev/fuse ]] || skip "no /dev/fuse"
for tool in mkfs.vfat fusefat mkfs.exfat mount.exfat-fuse losetup; do
    command -v "$tool" >/dev/null || skip "$tool is not installed"
done

work=$(mktemp -d)
loop=""
cleanup() {
    for point in "$work/fat32" "$work/exfat"; do
        mountpoint -q "$point" && { fusermount -u "$point" 2>/dev/null || umount "$point"; }
    done
    [[ -n $loop ]] && losetup -d "$loop" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/fat32" "$work/exfat"

truncate -s 40M "$work/fat32.img"
mkfs.vfat -F 32 "$work/fat32.img" >/dev/null || skip "mkfs.vfat failed"
fusefat -o rw+ "$work/fat32.img" "$work/fat32" >/dev/null 2>&1 || skip "fusefat cannot mount here"

truncate -s 16M "$work/exfat.img"
mkfs.exfat "$work/exfat.img" >/dev/null || skip "mkfs.exfat failed"
loop=$(losetup -f --show "$work/exfat.img" 2>/dev/null) || skip "no free loop device"
mount.exfat-fuse "$loop" "$work/exfat" >/dev/null 2>&1 || skip "exfat-fuse cannot mount here"

status=0
for card in fat32:fusefat exfat:exfat-fuse; do
    echo "== ${card%%:*}"
    CARD_ROOT="$work/${card%%:*}" CARD_DRIVER="${card#*:}" "$tests_binary" --gtest_brief=1 || status=1
done
exit $status
