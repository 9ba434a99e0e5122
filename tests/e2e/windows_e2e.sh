#!/usr/bin/env bash
# The Windows editor under wine on a virtual display, driven by keyboard as a user would, in a
# wine prefix of its own whose only drives are C: and K:, K: holding a card:
#   - the window opens on K:/syx; a command file selected in the tree shows its rows
#     ("MIDI commands read: 3" on standard output);
#   - the row editor opens on a row and closes; its entry fields show the row's 60 and 100, read
#     back from the screen by OCR (tesseract);
#   - a row is deleted and the file saved: its bytes are the two messages left;
#   - New File makes a file beside it; Ctrl+Q ends with status 0.
# The line of New File is matched with either separator after the root: the tree's keys join
# names with the system's ("K:/syx\Songs"), the command adds "/" and the name.
#   windows_e2e.sh <command that runs a Windows program> <sorvane-editor.exe>
# The command's last word is the wine program. WINE_TEMPLATE_PREFIX, when set, names a prefix
# to start from (scripts/test-windows.sh makes one per run). E2E_SCREENSHOTS, when set, names a
# folder for pictures of the main window and the row editor.
# Exit status 77 (skipped) when a tool it needs is missing.
set -euo pipefail
editor=${*: -1}
run=("${@:1:$#-1}")
wine=${run[-1]}
editor=$(realpath "$editor")
here=$(cd "$(dirname "$0")" && pwd)

needs=(xdotool import convert tesseract)
# shellcheck source=../../scripts/x_display.sh
source "$here/../../scripts/x_display.sh"
# shellcheck source=../../scripts/x_waits.sh
source "$here/../../scripts/x_waits.sh"

name=windows_e2e
# shellcheck source=wine_card.sh
source "$here/wine_card.sh"
printf '\x90\x3c\x64\xc0\x05\xb0\x07\x5a' >"$card/syx/Songs/a.srq"

"$wine" "$editor" >"$output" 2>&1 &
pid=$!

title="^Editor for Sorvane SDcard files$"
main=$(timeout 60 xdotool search --sync --limit 1 --onlyvisible --name "$title" 2>/dev/null) ||
    fail "the window did not open"
xdotool windowfocus --sync "$main"

screenshot() {
    if [[ -n ${E2E_SCREENSHOTS:-} ]]; then
        mkdir -p "$E2E_SCREENSHOTS"
        import -window "$1" "$E2E_SCREENSHOTS/$2.png"
    fi
}

# The white areas of a picture (an entry field's inside is white), one "<y> <x> <geometry>" line
# each, top to bottom, the geometry that of the area's bounding box: text in a field leaves it whole.
white_areas() {
    convert "$1" -fill black +opaque white -define connected-components:verbose=true \
        -define connected-components:area-threshold=100 -connected-components 4 null: |
        awk '$NF == "srgb(255,255,255)" { split($2, g, /[x+]/); print g[4], g[3], $2 }' |
        sort -n -k1,1 -k2,2
}

# The digits OCR reads in an area of a picture, enlarged first: at the window's size tesseract
# reads little. A box drawn for a missing glyph reads as nothing or as zeros.
digits_in() {
    convert "$1" -crop "$2" +repage -resize 400% png:- |
        tesseract stdin stdout --psm 7 -c tessedit_char_whitelist=0123456789 2>/dev/null |
        tr -d ' \n'
}

# The row editor's two entry fields, Note/Number over Velocity/Value, as OCR reads them from the
# screen: the dialog's first two white areas, as its background and combo boxes are grey and its
# buttons are below. The heading above them shows the numbers too, and is not read.
fields=
read_fields() {
    import -window "$1" "$work/fields.png"
    local geometries
    geometries=$(white_areas "$work/fields.png" | head -2 | cut -d' ' -f3)
    fields=
    for geometry in $geometries; do
        fields+="$(digits_in "$work/fields.png" "$geometry") "
    done
    [[ $fields == "$2 " ]]
}

# The tree comes after the six file buttons; its first node, the Songs folder, becomes current.
# Space selects it, Right opens it, Down selects the command file in it.
xdotool key --delay 50 Tab Tab Tab Tab Tab Tab Home space Right Down
wait_for_output "MIDI commands read: 3" || fail "selecting K:/syx/Songs/a.srq read no rows"

# The list follows the tree; its first row, selected, opens in the row editor.
xdotool key --delay 50 Tab Home space
sleep 0.5
screenshot "$main" windows-main-window
xdotool key Return
editor_window=$(wait_for_window "^Edit$") || fail "Return opened no row editor"
# The row is Note On 60 100: Note/Number shows 60, Velocity/Value 100.
wait_until 20 read_fields "$editor_window" "60 100" ||
    fail "the row editor's fields read '$fields' on the screen, not '60 100'"
screenshot "$editor_window" windows-row-editor
xdotool key Escape
wait_until_closed "^Edit$" || fail "Escape left the row editor open"

xdotool windowfocus --sync "$main"
xdotool key Delete
question=$(wait_for_window "^Delete Row 1$") || fail "Delete asked nothing"
xdotool windowfocus --sync "$question" 2>/dev/null || true
xdotool key Return
wait_until_closed "^Delete Row 1$" || fail "the question stayed open"
xdotool key ctrl+s
wait_for_output "Number of commands: 2" || fail "Ctrl+S saved nothing"
saved() { [[ $(od -An -tx1 "$card/syx/Songs/a.srq" | tr -d ' \n') == c005b0075a ]]; }
wait_until 20 saved || fail "the saved file holds $(od -An -tx1 "$card/syx/Songs/a.srq")"

# Back in the tree, up to the folder; the Menu key opens its menu, whose second item is New File.
xdotool key --delay 50 shift+Tab Up Menu
wait_for_menu "$pid" "$main" || fail "Menu opened no context menu on the tree"
xdotool key --delay 50 Down Down Return
prompt=$(wait_for_window "^Name for new file in Songs$") || fail "New File asked no name"
xdotool windowfocus --sync "$prompt" 2>/dev/null || true
xdotool type --delay 20 fresh
xdotool key Return
# The line names the folder as the tree holds it, with the system's separator after the root.
wait_for_output 'Create file K:/syx[\\/]Songs/fresh\.srq' || fail "New File made no file"
[[ -f $card/syx/Songs/fresh.srq && ! -s $card/syx/Songs/fresh.srq ]] ||
    fail "K:/syx/Songs/fresh.srq is not an empty file"

xdotool windowfocus --sync "$main"
quit_with_ctrl_q
echo "ok"
