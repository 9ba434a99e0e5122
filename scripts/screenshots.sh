#!/usr/bin/env bash
# Runs the editor on a fresh copy of the sample card under a virtual display, searches the card
# with Find in Card, opens Songs/verse.srq and selects its first row from the keyboard, and saves
# screenshots of the Find in Card dialog with its hits, of the main window, of the row editor, of
# the MIDI Ports dialog, of the Transform Rows dialog and of rows 2 to 4 selected. Prints the
# paths of the pictures.
#   scripts/screenshots.sh [output folder]     (default: build/screenshots)
#
# Every step waits for what shows that the editor has handled the keys before it: a window of a
# given name, or a line on its standard output. Nothing is found by its place on the screen.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$(pwd)
out=$(realpath -m "${1:-build/screenshots}")
editor="$project/build/app/sorvane-editor"

needs=(xdotool import)
# shellcheck source=x_display.sh
source "$project/scripts/x_display.sh"

fail() {
    echo "screenshots: $*" >&2
    exit 1
}

# shellcheck source=x_waits.sh
source "$project/scripts/x_waits.sh"

# Saves a window once two pictures of it taken in a row are the same: the editor has handled
# the keys, and this waits for it to finish drawing what they changed.
save_window() {
    local previous="" current
    for _ in $(seq 100); do
        current=$(import -window "$1" rgb:- | md5sum)
        if [[ $current == "$previous" ]]; then
            import -window "$1" "$2"
            echo "$2"
            return 0
        fi
        previous=$current
        sleep 0.1
    done
    fail "the picture of $2 did not settle"
}

demo=$(scripts/demo-card.sh)
mkdir -p "$out"
output=$(mktemp)
cd "$demo"
"$editor" >"$output" 2>&1 &
pid=$!
trap 'kill $pid 2>/dev/null || true; rm -f "$output"' EXIT

main=$(wait_for_window "^Editor for Sorvane SDcard files$") || fail "the editor's window did not open"
xdotool windowfocus --sync "$main"

# Ctrl+Shift+F with nothing selected opens Find in Card over the whole card, on its kind. Down
# five times goes from "Any" to "Program Change"; Tab past the channel ("any") to the number's
# check box, Space checks it, and 33 goes into both ends of its range. Return in a field runs the
# search; the dialog's title gives its count once it is over.
xdotool key ctrl+shift+f
find=$(wait_for_window "^Find in Card$") || fail "the Find in Card dialog did not open"
xdotool key --delay 20 Down Down Down Down Down Tab Tab space Tab ctrl+a
xdotool type --delay 20 33
xdotool key Tab ctrl+a
xdotool type --delay 20 33
xdotool key Return
wait_for_window "^Find in Card: Found " >/dev/null || fail "the search did not end"
save_window "$find" "$out/find-in-card.png"
xdotool key Escape
wait_until_closed "^Find in Card" || fail "the Find in Card dialog did not close"
xdotool windowfocus --sync "$main"

# The window starts with the first of the six file buttons focused; the tree comes after them.
# Typing a name in the tree selects the node it starts; Right opens a folder.
xdotool key --delay 20 Tab Tab Tab Tab Tab Tab
xdotool type --delay 20 Songs
xdotool key Right
# The tree joins letters typed within the toolkit's keyboard interval (0.4 s) into one name.
# The Find prompt appearing shows that "Songs" has been handled; the interval is let pass
# before the next name is typed.
xdotool key ctrl+f
wait_for_window "^Find rows containing" >/dev/null || fail "no Find prompt: the keys did not reach the editor"
sleep 0.5
xdotool key Escape
wait_until_closed "^Find rows containing" || fail "the Find prompt did not close"
xdotool windowfocus --sync "$main"
xdotool type --delay 20 verse.srq
wait_for_output "MIDI commands read:" 1 || fail "verse.srq was not opened"

# Tab moves on to the list, which makes a row current without selecting it: Home makes it the
# first, Space selects it. Save File writes the same rows back to the scratch copy of the card
# and says so on the output, which shows that the keys before it have been handled.
xdotool key Tab Home space ctrl+s
wait_for_output "Number of commands:" 1 || fail "Save File did not answer"
save_window "$main" "$out/main-window.png"

# Return in the list opens the row editor on the selected row.
xdotool key Return
dialog=$(wait_for_window "^Edit$") || fail "the row editor did not open"
save_window "$dialog" "$out/row-editor.png"
xdotool key Escape
wait_until_closed "^Edit$" || fail "the row editor did not close"
xdotool windowfocus --sync "$main"

# Ctrl+P in the list opens the MIDI Ports dialog; with no MIDI system it lists only "None".
xdotool key ctrl+p
ports=$(wait_for_window "^MIDI Ports$") || fail "the MIDI Ports dialog did not open"
save_window "$ports" "$out/ports-dialog.png"
xdotool key Escape
wait_until_closed "^MIDI Ports$" || fail "the MIDI Ports dialog did not close"
xdotool windowfocus --sync "$main"

# Ctrl+Shift+E opens Transform Rows over every row. Tab from the row range to the channel move's
# check box, Space checks it, and Tab and Down choose from the channel "1" (after "any"); then the
# transpose is checked and set to +12, as a person moving a part up an octave would have it, and
# Tab leaves it for the velocity's check box.
xdotool key ctrl+shift+e
transform=$(wait_for_window "^Transform Rows$") || fail "the Transform Rows dialog did not open"
xdotool key --delay 20 Tab Tab space Tab Down Tab Down Down Tab space Tab ctrl+a
xdotool type --delay 20 12
xdotool key Tab
save_window "$transform" "$out/transform-dialog.png"
xdotool key Escape
wait_until_closed "^Transform Rows$" || fail "the Transform Rows dialog did not close"
xdotool windowfocus --sync "$main"

# The keys go back to the list: Down selects the second row alone, and Shift+Down twice adds
# the third and the fourth, which the status strip counts.
xdotool key --delay 20 Down shift+Down shift+Down
save_window "$main" "$out/rows-selected.png"
xdotool key ctrl+q
wait "$pid" || fail "the editor ended with an error: $(cat "$output")"
