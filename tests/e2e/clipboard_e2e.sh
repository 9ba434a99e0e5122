#!/usr/bin/env bash
# Rows between files over the X clipboard, by keys alone, on a copy of the sample card: rows 2 to
# 4 of Songs/verse.srq (Shift+Down) copied with Ctrl+C, pasted with Ctrl+V after the first row of
# Songs/intro.srq, which Ctrl+S saves with them; then text that another program (xclip) put on the
# clipboard, "B0 07 64", pasted after the first row again as a CC7 row.
#   clipboard_e2e.sh <editor> <sample card's syx folder>
# Exit status 77 (skipped) when a tool it needs is missing.
set -euo pipefail
editor=$(realpath "$1")
sample=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)

needs=(xdotool xclip)
# shellcheck source=../../scripts/x_display.sh
source "$here/../../scripts/x_display.sh"

e2e_name=clipboard_e2e
# shellcheck source=editor_workspace.sh
source "$here/editor_workspace.sh"

hex() { od -An -tx1 "$1" | tr -d ' \n'; }
# intro.srq's sixteen notes as Save File writes them (running status written out), after its
# first; verse.srq's rows 2 to 4: a program change and two controllers.
first=903c64
rest=903c00903e64903e00904064904000904164904100904364904300904564904500904764904700904864904800
copied=c121b00764b00a40

mkdir -p "A:"
cp -r "$sample" "A:/syx"
"$editor" >"$output" 2>&1 &
pid=$!

main=$(wait_for_window "^Editor for Sorvane SDcard files$") || fail "the window did not open"
xdotool windowfocus --sync "$main"
# Reads of a file of that many rows so far.
reads() { grep -c "^MIDI commands read: $1\$" "$output" || true; }
# Moves the tree's selection with a key and waits until a file of that many rows is read.
open_with() {
    local before
    before=$(reads "$2")
    xdotool key "$1"
    wait_for_output "MIDI commands read: $2\$" $((before + 1))
}
# The tree comes after the six file buttons. Songs holds verse.srq (12 rows) and intro.srq (16),
# in the order the file system lists them.
xdotool key --delay 20 Tab Tab Tab Tab Tab Tab
xdotool type --delay 20 Songs
xdotool key Right Down
wait_for_output "MIDI commands read" || fail "no file of Songs was opened"
to_intro=Down
if (($(reads 12) == 0)); then
    open_with Down 12 || fail "verse.srq was not opened"
    to_intro=Up
fi
# Rows 2 to 4 of the list; Ctrl+C there, then back to the tree for intro.srq.
xdotool key --delay 50 Tab Home Down shift+Down shift+Down ctrl+c shift+Tab
open_with "$to_intro" 16 || fail "intro.srq was not opened"
xdotool key --delay 50 Tab Home space ctrl+v ctrl+s
wait_for_output "Number of commands: 19" || fail "Ctrl+V and Ctrl+S saved no 19 rows"
[[ $(hex "A:/syx/Songs/intro.srq") == "$first$copied$rest" ]] ||
    fail "intro.srq holds $(hex "A:/syx/Songs/intro.srq") after the paste and the save"

# Another program's text: the hex of a volume controller.
printf 'B0 07 64' | xclip -quiet -selection clipboard >/dev/null 2>&1 &
xclip_pid=$!
has_text() {
    [[ $(xclip -o -selection clipboard 2>/dev/null) == "B0 07 64" ]]
}
wait_until 20 has_text || fail "xclip put no text on the clipboard"
xdotool key --delay 50 Home space ctrl+v ctrl+s
wait_for_output "Number of commands: 20" || fail "the pasted text was not saved as a row"
kill "$xclip_pid" 2>/dev/null || true
[[ $(hex "A:/syx/Songs/intro.srq") == "${first}b00764$copied$rest" ]] ||
    fail "intro.srq holds $(hex "A:/syx/Songs/intro.srq") after the text's paste"

quit_with_ctrl_q
echo "ok"
