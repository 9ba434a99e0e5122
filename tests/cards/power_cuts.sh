#!/usr/bin/env bash
# Runs the power-cut tests: every writing command over a card on tests/cards/power_cut_fs.cpp,
# the power cut at each of its operations in turn. Where that file system cannot be built (no
# libfuse3) or mounted here (no root, no /dev/fuse), it says why and exits 77, which ctest counts
# as skipped.
#   tests/cards/power_cuts.sh TESTS_PROGRAM FILE_SYSTEM_PROGRAM [gtest arguments]
set -uo pipefail
skip() {
    echo "power cuts skipped: $*"
    exit 77
}
(($# >= 2)) || skip "libfuse3 is not installed (libfuse3-dev, scripts/deps.sh test)"
tests_binary=$1
file_system=$2
shift 2
[[ $(id -u) -eq 0 ]] || skip "mounting needs root"
[[ -e /dev/fuse ]] || skip "no /dev/fuse"

probe=$(mktemp -d)
trap 'rmdir "$probe"' EXIT
reason=$("$file_system" --probe "$probe" 2>&1) || skip "FUSE cannot mount here: $reason"

POWER_CUT_FS=$file_system "$tests_binary" --gtest_brief=1 "$@"
