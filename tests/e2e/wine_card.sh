# shellcheck shell=bash
# Sourced by the scripts that drive the Windows editor under wine, after x_display.sh, with
# `wine` naming the wine program and `name` the script: a wine prefix of the script's own (a copy
# of WINE_TEMPLATE_PREFIX when that is set) whose only drives are C: and K:, K: holding an empty
# card folder, `card` (with syx/Songs). Sets `output` for the editor's standard output, `pid` for
# the editor's process, which the clean-up at exit stops with the prefix's wine server, and
# `fail`, which says what failed and shows the output.

# Wine's own stand-ins for Windows' fonts (Debian's fonts-wine) are installed in
# /usr/share/wine/fonts, where this wine does not look (it looks in /usr/share/wine/../fonts), so a
# new prefix has no Tahoma, the face of wine's dialog font, and wine draws that font with another
# face it has: here DejaVu Math TeX Gyre, whose line height for Windows is four times the one Qt
# reads from its own tables. Qt's line edits centre their text on the taller of the two
# and so draw it above their box: they look blank. The prefix gets Tahoma in C:\windows\Fonts, as
# Windows always has its dialog font.
wine_fonts=/usr/share/wine/fonts
if [[ ! -f $wine_fonts/tahoma.ttf ]]; then
    echo "skipped: no $wine_fonts/tahoma.ttf (fonts-wine)"
    exit 77
fi
wineserver=$(dirname "$wine")/wineserver64
[[ -x $wineserver ]] || wineserver=$(dirname "$wine")/wineserver
work=$(mktemp -d)
output=$work/out.txt
: >"$output"
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
pid=
cleanup() {
    [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    # shellcheck disable=SC2154 # name is the sourcing script's
    echo "$name: $*"
    echo "--- editor output:"
    cat "$output"
    exit 1
}

if [[ -n ${WINE_TEMPLATE_PREFIX:-} ]]; then
    cp -a "$WINE_TEMPLATE_PREFIX" "$WINEPREFIX"
else
    "$wine" wineboot --init >/dev/null 2>&1
fi
cp "$wine_fonts"/tahoma.ttf "$wine_fonts"/tahomabd.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
# No drive but C: and the card's: a new prefix maps Z: to this machine's "/".
find "$WINEPREFIX/dosdevices" -maxdepth 1 -name '?:' ! -name 'c:' -exec rm {} +
card=$work/card
mkdir -p "$card/syx/Songs"
ln -s "$card" "$WINEPREFIX/dosdevices/k:"
