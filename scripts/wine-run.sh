#!/usr/bin/env bash
# Runs a Windows program under wine for ctest:
#   scripts/wine-run.sh <wine program> <program.exe> [arguments]
# Now and then wine fails to start a program at all. Every test program's main first writes
# "test main started" on standard error, so a run without that line was never started and is
# tried again, up to three times, and noted in $WINE_RESTART_LOG when that is set. A program that
# wrote it is never run again: whatever happened after is the test's own failure, a crash
# included.
#
# The output is passed on as it comes, so a test that ctest stops for its time shows how far it
# got. It goes through files, not pipes: the services wine starts beside the first program
# inherit its output and outlive it, and would hold a pipe open, and ctest waiting on it, for as
# long as the wine server runs.
set -uo pipefail
wine=$1
shift

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
    : >"$out"
    : >"$err"
    "$wine" "$@" >"$out" 2>"$err" &
    program=$!
    tail -s 0.1 -n +1 -f --pid="$program" "$out" &
    follow_out=$!
    tail -s 0.1 -n +1 -f --pid="$program" "$err" >&2 &
    follow_err=$!
    wait "$program"
    status=$?
    wait "$follow_out" "$follow_err"
    if grep -q '^test main started' "$err"; then
        break
    fi
    if [[ -n ${WINE_RESTART_LOG:-} ]]; then
        echo "$(basename "$1") ${*:2}: not started, exit status $status (attempt $attempt)" \
            >>"$WINE_RESTART_LOG"
    fi
done
if ! grep -q '^test main started' "$err"; then
    echo "wine started nothing three times (exit status $status)" >&2
    ((status != 0)) || status=1
fi
exit "$status"
