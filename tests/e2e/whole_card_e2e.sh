#!/usr/bin/env bash
# The card as a whole, by keys alone, on a copy of the sample card: Find in Card (Ctrl+Shift+F)
# on Songs for Program Change 33 lists Songs/verse.srq's row 2, and Return on the hit opens the
# file there, as Ctrl+C on the list then shows; Transform Files... from verse.srq's menu moves
# the channel 2 (as the user counts) of every command file in Songs to channel 3, after its
# preview, and only the bytes of those messages change.
#   whole_card_e2e.sh <editor> <sample card's syx folder>
# Exit status 77 (skipped) when a tool it needs is missing. With SCREENSHOTS=<folder>, saves the
# preview as transform-files-preview.png there.
set -euo pipefail
editor=$(realpath "$1")
sample=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

needs=(xdotool xclip)
# shellcheck source=../../scripts/x_display.sh
source "$here/../../scripts/x_display.sh"

e2e_name=whole_card_e2e
# shellcheck source=editor_workspace.sh
source "$here/editor_workspace.sh"

hex() { od -An -tx1 "$1" | tr -d ' \n'; }
verse_before=c005c121b00764b00a40b1075a407f912860e10040e10050812800b14000d246
# Every status byte of channel 2 (low bits 1) now of channel 3, running status kept as it was.
verse_after=c005c221b00764b00a40b2075a407f922860e20040e20050822800b24000d246

mkdir -p "A:"
cp -r "$sample" "A:/syx"
intro_before=$(hex "A:/syx/Songs/intro.srq")
[[ $(hex "A:/syx/Songs/verse.srq") == "$verse_before" ]] || fail "the sample's verse.srq changed"
"$editor" >"$output" 2>&1 &
pid=$!

main=$(wait_for_window "^Editor for Sorvane SDcard files$") || fail "the window did not open"
xdotool windowfocus --sync "$main"
# The tree comes after the six file buttons; typing a name there selects the node.
xdotool key --delay 20 Tab Tab Tab Tab Tab Tab
xdotool type --delay 20 Songs

# Find in Card over Songs: Down five times from "Any" is "Program Change"; Tab past the channel
# ("any") to the number's check box, Space checks it, and 33 goes into both ends of its range. Return runs the search, whose count the title
# gives once it is over; Alt+R goes to the hits, the first of them current.
xdotool key ctrl+shift+f
wait_for_window "^Find in Card$" >/dev/null || fail "Ctrl+Shift+F opened no Find in Card dialog"
xdotool key --delay 20 Down Down Down Down Down Tab Tab space Tab ctrl+a
xdotool type --delay 20 33
xdotool key Tab ctrl+a
xdotool type --delay 20 33
xdotool key Return
wait_for_window "^Find in Card: Found 1 row in 1 file$" >/dev/null ||
    fail "the search for Program Change 33 did not find the one row"
xdotool key --delay 50 alt+r Return
wait_until_closed "^Find in Card" || fail "Return on the hit did not close the dialog"
wait_for_output "MIDI commands read: 12$" || fail "the hit did not open verse.srq"

# The keys are back in the tree, on verse.srq; Tab goes on to the list, whose selected row Ctrl+C
# copies as text.
xdotool windowfocus --sync "$main"
xdotool key --delay 50 Tab ctrl+c
copied() {
    [[ $(xclip -o -selection clipboard 2>/dev/null) == $'ProgramChange:33 CH:1\tC1 21' ]]
}
wait_until 20 copied || fail "row 2 was not selected: the clipboard holds" \
    "$(xclip -o -selection clipboard 2>/dev/null)"

# verse.srq's menu: Up wraps to its last item; Transform Files... is fifth from the end. The
# dialog opens on the channel move's check box: Space checks it, and Down twice goes from "any" to
# "2" and from "1" to "3". Tab passes the transpose's and the velocity's check boxes (what they
# check is disabled) to the backup's, which Space unticks; Return is OK.
xdotool key --delay 50 shift+Tab Menu
wait_for_menu "$pid" "$main" || fail "Menu opened no context menu on the tree"
xdotool key --delay 50 Up Up Up Up Up Return
wait_for_window "^Transform Files$" >/dev/null || fail "the menu opened no Transform Files dialog"
xdotool key --delay 50 space Tab Down Down Tab Down Down Tab Tab Tab space Return
preview="^1 file, 8 rows will change"
wait_for_window "$preview" >/dev/null || fail "no preview of 8 rows in 1 file"
shoot transform-files-preview
xdotool key Return
wait_for_output "Transform files A:/syx/Songs: 1 file, 8 rows changed$" ||
    fail "the console did not report the change"
wait_for_output "Changed A:/syx/Songs/verse.srq: 8 rows$" || fail "verse.srq was not named"
# The list held verse.srq's rows, unchanged: they are read again.
wait_for_output "MIDI commands read: 12$" 2 || fail "the list was not read again"
[[ $(hex "A:/syx/Songs/verse.srq") == "$verse_after" ]] ||
    fail "verse.srq holds $(hex "A:/syx/Songs/verse.srq")"
[[ $(hex "A:/syx/Songs/intro.srq") == "$intro_before" ]] || fail "intro.srq, on channel 1, changed"

quit_with_ctrl_q
echo "ok"
