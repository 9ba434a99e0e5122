#!/usr/bin/env bash
# A keyboard-only user under a bare X server, with no window manager to hand the focus around:
# selects a row, presses Delete, answers Yes with Return, then presses Ctrl+Z and Ctrl+S. Each
# key after the popup reaches the editor only if the editor took the focus back itself; the
# saved file then holds both rows again, and Ctrl+Q ends the editor.
#   focus_e2e.sh <editor>
# Exit status 77 (skipped) when a tool it needs is missing.
set -euo pipefail
editor=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)

needs=(xdotool)
# shellcheck source=../../scripts/x_display.sh
source "$here/../../scripts/x_display.sh"

e2e_name=focus_e2e
# shellcheck source=editor_workspace.sh
source "$here/editor_workspace.sh"

mkdir -p "A:/syx"
printf '\x90\x3c\x64\x90\x3e\x64' > "A:/syx/a.srq" # two notes
cp "A:/syx/a.srq" original.srq
"$editor" >"$output" 2>&1 &
pid=$!

main=$(wait_for_window "^Editor for Sorvane SDcard files$") || fail "the window did not open"
# A window manager would focus the new window; here the script does, once.
xdotool windowfocus --sync "$main"

# The window starts with the first of the six file buttons focused; the tree comes after them.
# A view makes its first item current without selecting it as it gets the focus: Home makes it
# the first one whatever it was, Space selects it. The tree's first node is the file.
xdotool key --delay 20 Tab Tab Tab Tab Tab Tab Home space
wait_for_output "MIDI commands read: 2" || fail "a.srq was not opened"
xdotool key --delay 20 Tab Home space Delete
wait_for_window "^Delete Row 1$" >/dev/null || fail "Delete asked nothing"
xdotool key Return # Yes is the popup's default button
wait_until_closed "^Delete Row 1$" || fail "Return did not answer the popup"

xdotool key --delay 20 ctrl+z ctrl+s
wait_for_output "Number of commands:" || fail "Ctrl+S went nowhere after the popup closed"
grep -q "^Number of commands: 2$" "$output" || fail "Ctrl+Z did not bring the row back"
cmp -s original.srq "A:/syx/a.srq" || fail "the saved file differs from the one read"
if grep -q "Ambiguous shortcut" "$output"; then
    fail "a key is bound twice"
fi

quit_with_ctrl_q
echo "ok"
