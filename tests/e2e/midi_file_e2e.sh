#!/usr/bin/env bash
# A DAW's file onto the card and back, by keyboard and context menus: a two-track .mid written by
# python3-mido is imported with the tree's "Import MIDI File..." into the sample card, where the
# tree selects it and the list shows its messages merged by time; "Export as MIDI File..." of the
# list then writes a file that mido reads as the same messages in the same order.
#   midi_file_e2e.sh <editor> <sample card's syx folder>
# Exit status 77 (skipped) when a tool it needs is missing.
set -euo pipefail
editor=$(realpath "$1")
sample=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
python=/usr/bin/python3 # Debian's, with python3-mido

"$python" -c 'import mido' 2>/dev/null || { echo "skipped: no python3-mido"; exit 77; }
needs=(xdotool)
# shellcheck source=../../scripts/x_display.sh
source "$here/../../scripts/x_display.sh"

e2e_name=midi_file_e2e
# shellcheck source=editor_workspace.sh
source "$here/editor_workspace.sh"

mkdir -p "A:"
cp -r "$sample" "A:/syx"
"$python" - "$work/daw.mid" <<'PY'
import sys, mido
song = mido.MidiFile(type=1, ticks_per_beat=96)
lead, bass = mido.MidiTrack(), mido.MidiTrack()
song.tracks += [lead, bass]
lead.append(mido.MetaMessage('track_name', name='lead', time=0))
lead.append(mido.Message('note_on', note=60, velocity=100, time=0))
lead.append(mido.Message('note_off', note=60, velocity=0, time=96))
bass.append(mido.Message('program_change', program=5, channel=1, time=48))
bass.append(mido.Message('control_change', control=7, value=90, channel=1, time=0))
song.save(sys.argv[1])
PY
"$editor" >"$output" 2>&1 &
pid=$!

main=$(wait_for_window "^Editor for Sorvane SDcard files$") || fail "the window did not open"
xdotool windowfocus --sync "$main"
# The tree comes after the six file buttons; its first node, the Live folder, becomes current.
# The Menu key opens the context menu of the current node; Up wraps to the last item.
xdotool key --delay 30 Tab Tab Tab Tab Tab Tab
xdotool key Menu
wait_for_menu "$pid" "$main" || fail "Menu opened no context menu on the tree"
xdotool key Up Return
wait_for_window "^Import MIDI File$" >/dev/null || fail "the menu opened no file dialog"
xdotool type --delay 10 "$work/daw.mid"
xdotool key Return
wait_for_output "MIDI commands read: 4" || fail "the imported file was not selected and read"
grep -q "^Import MIDI file $work/daw.mid A:/syx/Live/daw.srq$" "$output" ||
    fail "the import's console line is missing"
[[ $(od -An -tx1 "A:/syx/Live/daw.srq" | tr -d ' \n') == 903c64c105b1075a803c00 ]] ||
    fail "the imported file does not hold the messages merged by time"

wait_until_closed "^Import MIDI File$" || fail "the file dialog stayed open"
xdotool key --delay 30 Tab Home space Menu
wait_for_menu "$pid" "$main" || fail "Menu opened no context menu on the list"
xdotool key Up Return
wait_for_window "^Export as MIDI File$" >/dev/null || fail "the menu opened no save dialog"
xdotool key Return # the proposed name beside the command file
wait_for_output "Export MIDI file" || fail "nothing was exported"
exported=$(sed -n 's/^Export MIDI file //p' "$output")
[[ $exported == */A:/syx/Live/daw.mid ]] || fail "exported to $exported, not beside daw.srq"
messages=$("$python" - "$exported" <<'PY'
import sys, mido
print(' '.join(m.hex().replace(" ", "").lower() for m in mido.MidiFile(sys.argv[1]) if not m.is_meta))
PY
)
[[ $messages == "903c64 c105 b1075a 803c00" ]] || fail "mido reads the export as: $messages"

quit_with_ctrl_q
echo "ok"
