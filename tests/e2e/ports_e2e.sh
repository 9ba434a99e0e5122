#!/usr/bin/env bash
# A person with a JACK server, a MIDI monitor and a sequencer, all keyboard: opens a command file,
# chooses the monitor as output and the sequencer as input in MIDI Ports... (Ctrl+P), hears one
# row (Ctrl+T) and the whole file (Ctrl+Shift+T) on the monitor, captures the sequencer's notes
# (Ctrl+R, and Ctrl+R again), saves them (Ctrl+S) and quits (Ctrl+Q).
#   ports_e2e.sh <editor>
# With SCREENSHOTS=<folder>, saves the ports dialog and the capture under way there.
# Exit status 77 (skipped) when a tool it needs is missing or the JACK server cannot start.
set -euo pipefail
editor=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

needs=(xdotool jackd jack_lsp jack_midi_dump jack_midiseq)
# shellcheck source=../../scripts/x_display.sh
source "$here/../../scripts/x_display.sh"


work=$(mktemp -d)
# shellcheck source=jack_e2e_server.sh
source "$here/jack_e2e_server.sh"
cleanup() {
    stop_jack
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
output=$work/out.txt
heard=$work/heard.txt
touch "$output"

fail() {
    echo "ports_e2e: $*"
    echo "--- editor output:"
    cat "$output"
    echo "--- heard:"
    cat "$heard"
    exit 1
}

shoot() {
    [[ -z ${SCREENSHOTS:-} ]] || import -window root "$SCREENSHOTS/$1.png"
}

# shellcheck source=../../scripts/x_waits.sh
source "$here/../../scripts/x_waits.sh"

start_jack_server
jack_midi_dump >"$heard" 2>&1 &
clients+=($!)
# Note 60 and note 63, on and off, every half second.
jack_midiseq sequencer 24000 0 60 8000 12000 63 8000 >/dev/null 2>&1 &
clients+=($!)
ports_listed() {
    [[ $(jack_lsp | grep -c -e '^midi-monitor:input$' -e '^sequencer:out$') -eq 2 ]]
}
wait_until 20 ports_listed || fail "the monitor and the sequencer showed no ports"

mkdir -p "A:/syx"
printf '\x90\x3c\x64\xb0\x07\x5a\xf2\x00\x01\xc1\x05' >"A:/syx/a.srq" # note, volume, SPP, program
"$editor" >"$output" 2>&1 &
clients+=($!)
editor_pid=$!

main=$(wait_for_window "^Editor for Sorvane SDcard files$") || fail "the window did not open"
xdotool windowfocus --sync "$main"
# The tree comes after the six file buttons; its first node is the file. Then the list.
xdotool key --delay 20 Tab Tab Tab Tab Tab Tab Home space
wait_for_output "MIDI commands read: 4" || fail "a.srq was not opened"
xdotool key --delay 20 Tab Home space

# Each combo lists "None" first, then the ports: the one port of each kind is one step down.
xdotool key ctrl+p
wait_for_window "^MIDI Ports$" >/dev/null || fail "Ctrl+P opened no ports dialog"
xdotool key --delay 50 Down Tab Down
shoot ports-dialog
xdotool key Return
wait_until_closed "^MIDI Ports$" || fail "Return did not close the ports dialog"

xdotool key ctrl+t
wait_until 20 grep -q ': 90 3c 64' "$heard" || fail "Send Row was not heard"

xdotool key ctrl+shift+t
wait_for_output "Not sent: 1 SPP rows" || fail "Send All Rows did not say what it left out"
# The last of the rows: the others came before it.
wait_until 20 grep -q ': c1 05' "$heard" || fail "the last row of Send All Rows was not heard"
[[ $(grep -c -e ': 90 3c 64' -e ': b0 07 5a' -e ': c1 05' "$heard") -eq 4 ]] ||
    fail "Send All Rows was not heard as the row and the three rows"

# The monitor hears the sequencer too from now on: a note it hears once the capture has started
# reached the editor's input in the same JACK cycle. Two notes, since the monitor may print one
# from before the start a little late.
jack_connect sequencer:out midi-monitor:input || fail "the monitor could not listen to the sequencer"
xdotool key ctrl+r
wait_for_output "Capture from MIDI input " || fail "Ctrl+R started no capture"
heard_before=$(wc -l <"$heard")
wait_until 20 has_more_lines "$heard" $((heard_before + 1)) ||
    fail "the sequencer played nothing during the capture"
shoot capture
xdotool key ctrl+r
wait_for_output "Capture stopped: " || fail "Ctrl+R did not stop the capture"
grep -q "^Capture stopped: [1-9][0-9]* rows, 0 system exclusive messages left out$" "$output" ||
    fail "nothing was captured"
xdotool key ctrl+s
wait_for_output "Number of commands:" || fail "Ctrl+S did not save"
# The first row was selected: the captured notes follow it, before the volume row.
head -c 6 "A:/syx/a.srq" | od -An -tx1 | tr -d ' \n' | grep -Eq '^903c64(903c40|803c40|903f40|803f40)' ||
    fail "the saved file does not hold the captured notes after the first row"

xdotool key ctrl+q
status=0
wait "$editor_pid" || status=$?
[[ $status -eq 0 ]] || fail "exit status $status after Ctrl+Q, expected 0"
echo "ok"
