#!/usr/bin/env bash
# Rows changed and not saved survive the commands that make a file, all keyboard, on a copy of
# the sample card with a JACK server of the test's own. Songs/verse.srq is opened and its first
# row moved down twice; Import MIDI File... from the file's own menu lands in Songs, the file is
# not opened, and Ctrl+Z then Ctrl+S write the list with one move into verse.srq. Another move;
# the Live folder is selected (the list stays), Import MIDI File... and Receive SYX File... from
# its menu each make a file there, neither opened; Ctrl+Z still takes the move back, and Send All
# Rows plays the list to a monitor that hears what verse.srq holds.
#   unsaved_rows_e2e.sh <editor> <sample card's syx folder> <jack_sysex_peer>
# With SCREENSHOTS=<folder>, saves the window after the receive as new-file-shown.png.
# Exit status 77 (skipped) when a tool it needs is missing or the JACK server cannot start.
set -euo pipefail
editor=$(realpath "$1")
sample=$(realpath "$2")
peer=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3 # Debian's, with python3-mido

"$python" -c 'import mido' 2>/dev/null || { echo "skipped: no python3-mido"; exit 77; }
needs=(xdotool jackd jack_lsp)
# shellcheck source=../../scripts/x_display.sh
source "$here/../../scripts/x_display.sh"

e2e_name=unsaved_rows_e2e
# shellcheck source=editor_workspace.sh
source "$here/editor_workspace.sh"

# shellcheck source=jack_e2e_server.sh
source "$here/jack_e2e_server.sh"
trap finish_with_jack EXIT

# verse.srq's rows as the list holds them (running status written out): the first two rows are
# program changes, and the rest stays in place throughout.
hex() { od -An -tx1 "$1" | tr -d ' \n'; }
rest=b00764b00a40b1075ab1407f912860e10040e10050812800b14000d246
one_move=c121c005$rest # the first row moved down once

start_jack_server
printf '\xf0\x43\x10\x4c\x00\x00\x7e\x00\xf7' >"$work/dump.syx"
mkfifo "$work/go"
"$peer" play instrument "$work/dump.syx" <"$work/go" >"$work/instrument.txt" 2>&1 &
clients+=($!)
exec 3>"$work/go"
"$peer" record monitor "$work/heard.bin" >"$work/monitor.txt" 2>&1 &
clients+=($!)
ports_listed() {
    [[ $(jack_lsp | grep -c -e '^instrument:out$' -e '^monitor:in$') -eq 2 ]]
}
wait_until 20 ports_listed || fail "the instrument and the monitor showed no ports"

"$python" - "$work/daw.mid" <<'PY'
import sys, mido
song = mido.MidiFile(type=0, ticks_per_beat=96)
track = mido.MidiTrack()
song.tracks.append(track)
track.append(mido.Message('note_on', note=60, velocity=100, time=0))
track.append(mido.Message('note_off', note=60, velocity=0, time=96))
song.save(sys.argv[1])
PY
mkdir -p "A:"
cp -r "$sample" "A:/syx"
"$editor" >"$output" 2>&1 &
pid=$!

main=$(wait_for_window "^Editor for Sorvane SDcard files$") || fail "the window did not open"
xdotool windowfocus --sync "$main"
# The tree comes after the six file buttons.
xdotool key --delay 20 Tab Tab Tab Tab Tab Tab
xdotool type --delay 20 Songs
xdotool key Right
# Down through the folder's files until verse.srq's twelve rows are read (intro.srq has 16).
for ((read = 1; read <= 3; read++)); do
    xdotool key Down
    wait_for_output "MIDI commands read" "$read" || fail "a file of Songs was not opened"
    [[ $(grep "^MIDI commands read" "$output" | tail -1) != "MIDI commands read: 12" ]] || break
done
((read <= 3)) || fail "verse.srq was not opened"
opened=$read # files read so far: any more would have replaced the list
# Each combo lists "None" first, then the ports; the keyboard comes back to the tree.
xdotool key ctrl+p
wait_for_window "^MIDI Ports$" >/dev/null || fail "Ctrl+P opened no ports dialog"
xdotool key --delay 50 Down Tab Down Return
wait_until_closed "^MIDI Ports$" || fail "Return did not close the ports dialog"
xdotool key --delay 50 Tab Home space ctrl+Down ctrl+Down shift+Tab

# The menu of verse.srq: Up wraps to its last item, Import MIDI File....
import_midi_file() {
    xdotool key Menu
    wait_for_menu "$pid" "$main" || fail "Menu opened no context menu on the tree"
    xdotool key Up Return
    wait_for_window "^Import MIDI File$" >/dev/null || fail "the menu opened no file dialog"
    xdotool type --delay 10 "$work/daw.mid"
    xdotool key Return
    wait_until_closed "^Import MIDI File$" || fail "the file dialog stayed open"
}
import_midi_file
wait_for_output "Not opened, to keep the unsaved changes of verse.srq: A:/syx/Songs/daw.srq" ||
    fail "the import opened its file, or said nothing"
[[ $(hex "A:/syx/Songs/daw.srq") == 903c64803c00 ]] || fail "the import wrote other bytes"
xdotool key --delay 50 Tab ctrl+z ctrl+s
wait_for_output "Number of commands: 12" || fail "Ctrl+S saved nothing"
[[ $(hex "A:/syx/Songs/verse.srq") == "$one_move" ]] ||
    fail "verse.srq holds $(hex "A:/syx/Songs/verse.srq") after the undo and the save"
(($(grep -c "^MIDI commands read" "$output") == opened)) || fail "a file was opened in place of the rows"

# Another move, then the Live folder: selecting a folder leaves the list as it is.
xdotool key --delay 50 Home space ctrl+Down shift+Tab
xdotool key Home # the tree's first node, the Live folder
import_midi_file
wait_for_output "Not opened, to keep the unsaved changes of verse.srq: A:/syx/Live/daw.srq" ||
    fail "the import into Live opened its file, or said nothing"

# Receive SYX File... is the item above Import MIDI File....
xdotool key Menu
wait_for_menu "$pid" "$main" || fail "Menu opened no context menu on Live"
xdotool key --delay 50 Up Up Return
wait_for_window "^Name for new SYX file in Live$" >/dev/null || fail "the menu asked no name"
xdotool type --delay 20 bank
xdotool key Return
dialog="^Receiving system exclusive messages from instrument:out \(JACK\)"
wait_for_window "$dialog" >/dev/null || fail "no receive dialog opened"
echo go >&3
has_sent() {
    grep -q '^sent$' "$work/instrument.txt"
}
wait_until 20 has_sent || fail "the instrument did not play: $(cat "$work/instrument.txt")"
xdotool key Return
wait_until_closed "$dialog" || fail "Return did not end the receive"
wait_for_output "Not opened, to keep the unsaved changes of verse.srq: A:/syx/Live/bank.syx" ||
    fail "the receive opened its file, or said nothing"
cmp -s "A:/syx/Live/bank.syx" "$work/dump.syx" || fail "the saved dump differs from the one played"
(($(grep -c "^MIDI commands read\|^Cannot edit SYX files" "$output") == opened)) ||
    fail "a file was opened in place of the rows"
shoot new-file-shown

# The list still holds the moved rows, and its undo: one step back is what verse.srq holds.
xdotool key --delay 50 Tab ctrl+z ctrl+shift+t
heard_all() {
    (($(stat -c %s "$work/heard.bin" 2>/dev/null || echo 0) >= ${#one_move} / 2))
}
wait_until 20 heard_all || fail "the monitor heard $(stat -c %s "$work/heard.bin") bytes"
[[ $(hex "$work/heard.bin") == "$one_move" ]] ||
    fail "Send All Rows played $(hex "$work/heard.bin"), not the list after Ctrl+Z"

quit_with_ctrl_q
echo "ok"
