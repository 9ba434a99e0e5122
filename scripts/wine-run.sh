#!/usr/bin/env bash
# Runs a Windows program under wine for ctest:
#   scripts/wine-run.sh <wine program> <program.exe> [arguments]
# Now and then wine fails to start a program at all: it exits at once with an error status,
# having printed nothing. Every test program prints before it can fail, so such a start is tried
# again, up to three times, and noted in $WINE_RESTART_LOG when that is set. A program that
# printed anything is never run again: its failure is the test's own.
set -uo pipefail
wine=$1
shift

out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
for attempt in 1 2 3; do
    "$wine" "$@" >"$out" 2>"$err"
    status=$?
    if [[ $status -eq 0 || -s $out || -s $err ]]; then
        break
    fi
    if [[ -n ${WINE_RESTART_LOG:-} ]]; then
        echo "$(basename "$1") ${*:2}: no output, exit status $status (attempt $attempt)" \
            >>"$WINE_RESTART_LOG"
    fi
done
cat "$out"
cat "$err" >&2
if [[ $status -ne 0 && ! -s $out && ! -s $err ]]; then
    echo "wine started nothing three times (exit status $status)" >&2
fi
exit "$status"
