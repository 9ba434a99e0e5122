#!/usr/bin/env bash
# Starts the real editor under a virtual X display, as a user would, and checks how it ends.
#   startup_e2e.sh <editor> card     - "A:/syx" in the working folder: the window opens on it,
#                                      Quit is clicked, exit status 0
#   startup_e2e.sh <editor> no-card  - an empty working folder: the chooser is cancelled, the
#                                      error popup dismissed, exit status 1, no main window
set -euo pipefail
editor=$(realpath "$1")
mode=$2
here=$(cd "$(dirname "$0")" && pwd)

needs=(xdotool)
# shellcheck source=../../scripts/x_display.sh
source "$here/../../scripts/x_display.sh"
# shellcheck source=../../scripts/x_waits.sh
source "$here/../../scripts/x_waits.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

title="Editor for Sorvane SDcard files"

case $mode in
card)
    mkdir -p "A:/syx/Songs"
    printf '\x90\x3c\x64' > "A:/syx/Songs/a.srq"
    "$editor" > out.txt 2>&1 &
    pid=$!
    window=$(wait_for_window "$title") || { echo "main window did not open"; exit 1; }
    # The "_Title_" label shows the root as found.
    # Quit is the bottom-left button, over the one-line status strip. The strip and the room
    # around the button take clicks without effect, and the editor takes no event after Quit:
    # clicks up from the bottom edge find the button wherever the fonts put it. Under load the
    # first clicks may come before the window is laid out at its final size: measure again and
    # click again until the editor has ended.
    editor_ended() { ! kill -0 "$pid" 2>/dev/null; }
    for _ in $(seq 10); do
        eval "$(xdotool getwindowgeometry --shell "$window" 2>/dev/null)" || break
        for above_bottom in 20 30 40 50 60; do
            xdotool mousemove --sync $((X + 40)) $((Y + HEIGHT - above_bottom)) click 1
            editor_ended && break 2
        done
        wait_until 5 editor_ended && break
    done
    status=0
    wait "$pid" || status=$?
    [[ $status -eq 0 ]] || { echo "exit status $status, expected 0"; cat out.txt; exit 1; }
    ;;
no-card)
    "$editor" > out.txt 2>&1 &
    pid=$!
    seen_main=0
    chooser=$(wait_for_window "syx folder not found") || { echo "no folder chooser"; exit 1; }
    xdotool windowactivate --sync "$chooser" 2>/dev/null || xdotool windowfocus --sync "$chooser"
    xdotool key --clearmodifiers Escape
    popup=$(wait_for_window "Can't find folder") || { echo "no error popup"; exit 1; }
    if xdotool search --onlyvisible --name "$title" >/dev/null 2>&1; then
        seen_main=1
    fi
    xdotool windowactivate --sync "$popup" 2>/dev/null || xdotool windowfocus --sync "$popup"
    xdotool key --clearmodifiers Return
    status=0
    wait "$pid" || status=$?
    [[ $status -eq 1 ]] || { echo "exit status $status, expected 1"; cat out.txt; exit 1; }
    [[ $seen_main -eq 0 ]] || { echo "the main window appeared"; exit 1; }
    ;;
*)
    echo "unknown mode $mode"
    exit 2
    ;;
esac
echo "ok: $mode"
