#!/usr/bin/env bash
# Runs the drive letter tests under wine, in a wine prefix of their own whose only drives are C:
# and two letters mapped to empty folders: a new prefix also maps Z: to this machine's "/", where
# a /syx folder would end the card search.
#   tests/drives/drive_letters.sh <command that runs a Windows program> <drive_letter_tests.exe>
# The command's last word is the wine program. Where WINE_TEMPLATE_PREFIX names a prefix that
# wine has made (scripts/test-windows.sh makes one per run), the test's prefix is a copy of it.
set -euo pipefail
tests=${*: -1}
run=("${@:1:$#-1}")
wine=${run[-1]}
wineserver=""
for name in wineserver64 wineserver; do
    if [[ -x $(dirname "$wine")/$name ]]; then
        wineserver=$(dirname "$wine")/$name
        break
    fi
done

work=$(mktemp -d)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
cleanup() {
    [[ -n $wineserver ]] && "$wineserver" -k 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

if [[ -n ${WINE_TEMPLATE_PREFIX:-} ]]; then
    cp -a "$WINE_TEMPLATE_PREFIX" "$WINEPREFIX"
else
    "$wine" wineboot --init >/dev/null 2>&1
fi
find "$WINEPREFIX/dosdevices" -maxdepth 1 -name '?:' ! -name 'c:' -exec rm {} +
mkdir "$work/g" "$work/k"
ln -s "$work/g" "$WINEPREFIX/dosdevices/g:"
ln -s "$work/k" "$WINEPREFIX/dosdevices/k:"
echo "drives: $(cd "$WINEPREFIX/dosdevices" && ls -d ?: | tr '\n' ' ')"
CARD_DRIVE_LETTERS=GK "${run[@]}" "$tests"
