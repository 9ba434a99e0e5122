#!/usr/bin/env bash
# Runs the given test programs with their temporary cards on tmpfs (/dev/shm), where a card held
# in memory, or a Linux machine's /tmp, keeps its files: the writers, the backup and the receive
# must hold there as on a disk. Arguments: pairs of a test program and a GoogleTest filter.
# Exit status 77 (skipped) where /dev/shm is not tmpfs.
set -uo pipefail
[[ $(stat -f -c %T /dev/shm 2>/dev/null) == tmpfs ]] || { echo "skipped: /dev/shm is not tmpfs"; exit 77; }
work=$(mktemp -d /dev/shm/cards.XXXXXX) || exit 1
trap 'rm -rf "$work"' EXIT
status=0
while (($# >= 2)); do
    TMPDIR=$work "$1" --gtest_brief=1 --gtest_filter="$2" || status=1
    shift 2
done
exit $status
