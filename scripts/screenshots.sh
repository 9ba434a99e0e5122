#!/usr/bin/env bash
# Runs the editor on a fresh copy of the sample card under a virtual display, selects
# Songs/verse.srq from outside the program, and saves screenshots of the main window and of
# the row editor. Prints the paths of the pictures.
#   scripts/screenshots.sh [output folder]     (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)
out=$(realpath -m "${1:-build/screenshots}")
editor="$project/build/app/sorvane-editor"

if [[ -z ${INSIDE_XVFB:-} ]]; then
    INSIDE_XVFB=1 exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
unset QT_QPA_PLATFORM

demo=$(scripts/demo-card.sh)
mkdir -p "$out"
cd "$demo"
"$editor" > /dev/null 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "Editor for Sorvane SDcard files" 2>/dev/null | head -1) && [[ -n $window ]] && break
    sleep 0.1
done
[[ -n $window ]] || { echo "the editor's window did not open" >&2; exit 1; }

# Into the tree (an empty spot: no node is chosen by the click), then by keyboard: the folder
# "Songs", open it, its first file.
eval "$(xdotool getwindowgeometry --shell "$window")"
xdotool mousemove --sync $((X + 200)) $((Y + 300)) click 1
sleep 0.3
xdotool type --delay 50 "Songs"
sleep 0.8
xdotool key Right
sleep 0.2
xdotool key Down
sleep 0.5
# The first row of the list, then Edit.
list_x=$((X + WIDTH / 2 + 60))
xdotool mousemove --sync "$list_x" $((Y + 42)) click 1
sleep 0.3
import -window "$window" "$out/main-window.png"
echo "$out/main-window.png"

xdotool key --window "$window" Return 2>/dev/null || true
edit_button=$(xdotool search --onlyvisible --name "Editor for Sorvane SDcard files" | head -1)
eval "$(xdotool getwindowgeometry --shell "$edit_button")"
xdotool mousemove --sync $((X + WIDTH - 55)) $((Y + 164)) click 1
sleep 1
dialog=$(xdotool search --onlyvisible --name "^Edit$" 2>/dev/null | head -1 || true)
if [[ -n $dialog ]]; then
    import -window "$dialog" "$out/row-editor.png"
    echo "$out/row-editor.png"
    xdotool key Escape
fi
