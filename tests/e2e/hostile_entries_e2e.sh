#!/usr/bin/env bash
# Entries that are not regular files, by keyboard, in the real window: selecting a named pipe
# called pipe.srq shows the refusal and the next selection still loads its file; importing a
# named pipe called stream.mid is refused and writes nothing. Nothing opens the pipes for
# writing, so a window that opened one to read would wait for good: every step has a limit.
#   hostile_entries_e2e.sh <editor>
# Exit status 77 (skipped) when a tool it needs is missing.
set -euo pipefail
editor=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

needs=(xdotool mkfifo)
# shellcheck source=../../scripts/x_display.sh
source "$here/../../scripts/x_display.sh"

e2e_name=hostile_entries_e2e
# shellcheck source=editor_workspace.sh
source "$here/editor_workspace.sh"

mkdir -p "A:/syx/Live"
printf '\x90\x3c\x64' >"A:/syx/Live/a.srq"
mkfifo "A:/syx/Live/pipe.srq" "$work/stream.mid"
"$editor" >"$output" 2>&1 &
pid=$!

main=$(wait_for_window "^Editor for Sorvane SDcard files$") || fail "the window did not open"
xdotool windowfocus --sync "$main"
refusal="^Not a regular file: A:/syx/Live/pipe.srq$"
shows_refusal() { xdotool search --onlyvisible --name "$refusal" >/dev/null 2>&1; }
read_or_refused() { has_output "MIDI commands read: 1" || shows_refusal; }
close_refusal() {
    xdotool key Return
    wait_until_closed "^Not a regular file: " || fail "the refusal stayed open"
}

# The tree comes after the six file buttons; its first node, the Live folder, becomes current.
# Its two entries come in the order the folder lists them.
xdotool key --delay 30 Tab Tab Tab Tab Tab Tab Right Down
wait_until 20 read_or_refused || fail "selecting the first entry did nothing"
if shows_refusal; then
    close_refusal
    xdotool key Down
    wait_for_output "MIDI commands read: 1" || fail "the window did not read a.srq after the pipe"
else
    xdotool key Down
    wait_until 20 shows_refusal || fail "selecting the pipe showed no refusal"
    close_refusal
    xdotool key Up
    wait_for_output "MIDI commands read: 1" 2 ||
        fail "the window did not read a.srq again after the pipe"
fi

# The Menu key opens the context menu of the current node; Up wraps to the last item.
xdotool key Menu
wait_for_menu "$pid" "$main" || fail "Menu opened no context menu on the tree"
xdotool key Up Return
wait_for_window "^Import MIDI File$" >/dev/null || fail "the menu opened no file dialog"
xdotool type --delay 10 "$work/stream.mid"
xdotool key Return
wait_for_window "^Not a regular file: $work/stream.mid$" >/dev/null ||
    fail "importing the pipe showed no refusal"
xdotool key Return
wait_until_closed "^Not a regular file: " || fail "the refusal stayed open"
[[ $(ls "A:/syx/Live") == $'a.srq\npipe.srq' ]] || fail "the import wrote: $(ls "A:/syx/Live")"

quit_with_ctrl_q
echo "ok"
