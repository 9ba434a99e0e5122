#!/usr/bin/env bash
# A dump from an instrument onto the card and back, all keyboard, through a JACK server of the
# test's own: MIDI Ports... (Ctrl+P) chooses a monitor as output and an instrument as input; the
# tree's context menu (the Menu key) starts Receive SYX File... on the Patches folder, the
# instrument plays a dump between a note and a clock, and Done (Return) saves it; the new file is
# selected, and Send SYX File (Ctrl+Shift+Y) plays it to the monitor. Both copies must be the
# dump byte for byte.
#   syx_e2e.sh <editor> <jack_sysex_peer>
# With SCREENSHOTS=<folder>, saves the receive dialog there as receive-syx-dialog.png.
# Exit status 77 (skipped) when a tool it needs is missing or the JACK server cannot start.
set -euo pipefail
editor=$(realpath "$1")
peer=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

needs=(xdotool jackd jack_lsp python3)
# shellcheck source=../../scripts/x_display.sh
source "$here/../../scripts/x_display.sh"

e2e_name=syx_e2e
# shellcheck source=editor_workspace.sh
source "$here/editor_workspace.sh"

# shellcheck source=jack_e2e_server.sh
source "$here/jack_e2e_server.sh"
trap finish_with_jack EXIT

start_jack_server

# A bulk dump of 207 bytes, one message with a three-byte manufacturer ID and a universal one.
python3 - "$work/dump.syx" <<'PY'
import sys
bulk = bytes([0xF0, 0x43, 0x00, 0x09, 0x20, 0x00]) + bytes(i % 128 for i in range(200)) + b'\xf7'
open(sys.argv[1], 'wb').write(bulk + bytes([0xF0, 0x00, 0x20, 0x33, 0x01, 0x10, 0x7F, 0xF7])
                              + bytes([0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7]))
PY
# The instrument plays a note and a clock too, as a busy cable carries them beside a dump.
python3 - "$work/played.syx" "$work/dump.syx" <<'PY'
import sys
dump = open(sys.argv[2], 'rb').read()
open(sys.argv[1], 'wb').write(bytes([0x90, 0x3C, 0x64, 0xF8]) + dump + bytes([0x80, 0x3C, 0x00]))
PY

mkfifo "$work/go"
"$peer" play instrument "$work/played.syx" <"$work/go" >"$work/instrument.txt" 2>&1 &
clients+=($!)
exec 3>"$work/go"
"$peer" record monitor "$work/heard.syx" >"$work/monitor.txt" 2>&1 &
clients+=($!)
ports_listed() {
    [[ $(jack_lsp | grep -c -e '^instrument:out$' -e '^monitor:in$') -eq 2 ]]
}
wait_until 20 ports_listed || fail "the instrument and the monitor showed no ports"

mkdir -p "A:/syx/Patches"
"$editor" >"$output" 2>&1 &
pid=$!

main=$(wait_for_window "^Editor for Sorvane SDcard files$") || fail "the window did not open"
xdotool windowfocus --sync "$main"
# The tree comes after the six file buttons; its one node, the Patches folder, is selected.
xdotool key --delay 20 Tab Tab Tab Tab Tab Tab Home space

# Each combo lists "None" first, then the ports: the one port of each kind is one step down.
xdotool key ctrl+p
wait_for_window "^MIDI Ports$" >/dev/null || fail "Ctrl+P opened no ports dialog"
xdotool key --delay 50 Down Tab Down Return
wait_until_closed "^MIDI Ports$" || fail "Return did not close the ports dialog"

# The Menu key opens the folder's menu; Up wraps to its last item, Import MIDI File..., and
# Receive SYX File... is the one above it.
xdotool key Menu
wait_for_menu "$pid" "$main" || fail "Menu opened no context menu on the tree"
xdotool key --delay 50 Up Up Return
wait_for_window "^Name for new SYX file in Patches$" >/dev/null || fail "the menu asked no name"
xdotool type --delay 20 bank
xdotool key Return
dialog="^Receiving system exclusive messages from instrument:out \(JACK\)"
wait_for_window "$dialog" >/dev/null || fail "no receive dialog opened"
wait_for_output "Receive SYX file A:/syx/Patches/bank.syx" || fail "the receive said nothing"

echo go >&3
has_sent() {
    grep -q '^sent$' "$work/instrument.txt"
}
wait_until 20 has_sent || fail "the instrument did not play: $(cat "$work/instrument.txt")"
shoot receive-syx-dialog
xdotool key Return
wait_until_closed "$dialog" || fail "Return did not end the receive"
wait_for_output "Received: 3 system exclusive messages, 221 bytes" ||
    fail "the receive did not count the dump"
cmp -s "A:/syx/Patches/bank.syx" "$work/dump.syx" || fail "the saved dump differs from the one played"
wait_for_output "Cannot edit SYX files" || fail "the new file was not selected"

xdotool key ctrl+shift+y
wait_for_output "Sent: 3 system exclusive messages, 221 bytes" || fail "Ctrl+Shift+Y sent no dump"
heard_all() {
    (($(stat -c %s "$work/heard.syx" 2>/dev/null || echo 0) >= 221))
}
wait_until 20 heard_all || fail "the monitor heard $(stat -c %s "$work/heard.syx") bytes"
cmp -s "$work/heard.syx" "$work/dump.syx" || fail "the monitor heard another dump"

quit_with_ctrl_q
echo "ok"
