#!/usr/bin/env bash
# A screen reader hears why the row editor refused a value. Starts the real editor on a copy of
# the sample card under a virtual X display with a D-Bus session and the accessibility bus, opens
# the row editor on a row, enters 128 as Note/Number and presses Save; an accessibility client
# then has to read "must be between 0 and 127" as the error label's name and have heard it
# announced as a name change.
#   a11y_error_label.sh <editor> [python with the AT-SPI bindings]
# Exit status 77 (skipped) when a tool it needs is missing.
set -euo pipefail
editor=$(realpath "$1")
python=${2:-python3}
here=$(cd "$(dirname "$0")" && pwd)
message="must be between 0 and 127"
# shellcheck source=a11y_session.sh
source "$here/a11y_session.sh"
"$editor" > out.txt 2>&1 &
editor_pid=$!

click() { xdotool mousemove --sync "$1" "$2" click 1; }
# Clicks the middle of the showing object that the client finds by its role and name.
click_on() {
    local point
    point=$("$python" "$client" locate "$editor_pid" "$@") || { cat out.txt; exit 1; }
    # shellcheck disable=SC2086 # "X Y"
    click $point
}

click_on "table cell" "Songs"
xdotool key Right # the folder has the keyboard focus now: open it
click_on "table cell" "intro.srq"
click_on "list item" "NoteOn:60 C3 100 CH:0"
click_on "push button" "Edit"

# The client listens from before the value is refused; it says when, and where to click.
mkfifo watcher.fifo
"$python" "$client" error-label "$editor_pid" "$message" > watcher.fifo &
watcher_pid=$!
exec {watcher_out}< watcher.fifo
if ! read -r -t 30 ready input_x input_y save_x save_y <&"$watcher_out" || [[ $ready != ready ]]; then
    echo "the client stopped before the value was entered"
    wait "$watcher_pid" || true
    exit 1
fi
click "$input_x" "$input_y"
xdotool key --clearmodifiers ctrl+a
xdotool type 128
click "$save_x" "$save_y"
cat <&"$watcher_out"
status=0
wait "$watcher_pid" || status=$?
if [[ $status -ne 0 ]]; then
    echo "the refused value was not read as the error label's name"
    exit 1
fi
echo "ok: the error label reads \"$message\""
