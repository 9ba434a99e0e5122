#!/usr/bin/env bash
# The Windows installer as a user's machine takes it, under wine on a virtual display, in a wine
# prefix of its own: "Setup.exe /S" installs silently into Program Files with a Start menu entry;
# the installed editor starts, opens its window on the card in drive K: and ends with Ctrl+Q and
# status 0; the uninstaller, silent too, removes what was installed.
#   windows_installer_e2e.sh <command that runs a Windows program> <folder of the installer>
# The command's last word is the wine program; WINE_TEMPLATE_PREFIX as for windows_e2e.sh.
# Exit status 77 (skipped) when a tool it needs is missing.
set -euo pipefail
package=${*: -1}
run=("${@:1:$#-1}")
wine=${run[-1]}
here=$(cd "$(dirname "$0")" && pwd)

needs=(xdotool)
# shellcheck source=../../scripts/x_display.sh
source "$here/../../scripts/x_display.sh"
# shellcheck source=../../scripts/x_waits.sh
source "$here/../../scripts/x_waits.sh"

shopt -s nullglob
setups=("$package"/*" Setup.exe")
((${#setups[@]} == 1)) || { echo "windows_installer_e2e: no single installer in $package"; exit 1; }
setup=$(realpath "${setups[0]}")

name=windows_installer_e2e
# shellcheck source=wine_card.sh
source "$here/wine_card.sh"
printf '\x90\x3c\x64' >"$card/syx/Songs/a.srq"

# From C:, as from a download folder: the prefix has no drive for this machine's own folders.
mkdir -p "$WINEPREFIX/drive_c/setup"
cp "$setup" "$WINEPREFIX/drive_c/setup/"
"$wine" "C:\\setup\\$(basename "$setup")" /S || fail "the silent install ended with status $?"
installed="$WINEPREFIX/drive_c/Program Files/Sorvane Editor"
for file in sorvane-editor.exe Uninstall.exe README.txt LICENSE.txt THIRD-PARTY-NOTICES.txt; do
    [[ -f $installed/$file ]] || fail "the install has no $file"
done
start_menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
[[ -f "$start_menu/Sorvane Editor.lnk" ]] || fail "no Start menu entry"
echo "installed: $(cd "$installed" && ls | tr '\n' ' ')"

"$wine" 'C:\Program Files\Sorvane Editor\sorvane-editor.exe' >"$output" 2>&1 &
pid=$!
main=$(timeout 60 xdotool search --sync --limit 1 --onlyvisible --name \
    "^Editor for Sorvane SDcard files$" 2>/dev/null) || fail "the installed editor showed no window"
xdotool windowfocus --sync "$main"
quit_with_ctrl_q
echo "the installed editor started and ended with status 0"

# The uninstaller runs a copy of itself from the temporary folder and returns at once.
"$wine" 'C:\Program Files\Sorvane Editor\Uninstall.exe' /S || fail "the uninstaller failed to start"
uninstalled() { [[ ! -e $installed/sorvane-editor.exe && ! -e "$start_menu/Sorvane Editor.lnk" ]]; }
wait_until 60 uninstalled || fail "the uninstaller left the program or its Start menu entry"
echo "ok"
