#!/usr/bin/env bash
# Started with nowhere to write its console log, the editor still tells why a file shows no
# rows. Starts the real editor on a copy of the sample card under a virtual X display with a
# D-Bus session and the accessibility bus, its standard output sent to /dev/null, and selects
# a .syx file, then another; an accessibility client then has to have heard "Cannot edit SYX
# files" announced as the name of a label in the window once for each, and find that label
# showing.
#   a11y_console_strip.sh <editor> [python with the AT-SPI bindings]
# Exit status 77 (skipped) when a tool it needs is missing.
set -euo pipefail
editor=$(realpath "$1")
python=${2:-python3}
here=$(cd "$(dirname "$0")" && pwd)
message="Cannot edit SYX files"
# shellcheck source=a11y_session.sh
source "$here/a11y_session.sh"
cp "$work/A:/syx/Live/Patches/bank.syx" "$work/A:/syx/Live/Patches/other.syx"
"$editor" > /dev/null 2> err.txt &
editor_pid=$!

# Clicks the middle of the showing object that the client finds by its role and name.
click_on() {
    local point
    point=$("$python" "$client" locate "$editor_pid" "$@") || { cat err.txt; exit 1; }
    # shellcheck disable=SC2086 # "X Y"
    xdotool mousemove --sync $point click 1
}

# A folder selected writes nothing to the console; the keyboard focus on it opens it.
click_on "table cell" "Live"
xdotool key Right
click_on "table cell" "Patches"
xdotool key Right

# The client listens from before the file is selected, and says when.
mkfifo watcher.fifo
"$python" "$client" announced "$editor_pid" label "$message" 2 > watcher.fifo &
watcher_pid=$!
exec {watcher_out}< watcher.fifo
if ! read -r -t 30 ready <&"$watcher_out" || [[ $ready != ready ]]; then
    echo "the client stopped before the file was selected"
    wait "$watcher_pid" || true
    exit 1
fi
click_on "table cell" "bank.syx"
click_on "table cell" "other.syx"
cat <&"$watcher_out"
status=0
wait "$watcher_pid" || status=$?
if [[ $status -ne 0 ]]; then
    echo "\"$message\" was not announced in the window for each file"
    cat err.txt
    exit 1
fi
echo "ok: the window reads \"$message\""
