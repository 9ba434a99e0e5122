# shellcheck shell=bash
# Sourced by the scripts that drive the Windows editor under wine, after x_display.sh, with
# `wine` naming the wine program and `name` the script: a wine prefix of the script's own (a copy
# of WINE_TEMPLATE_PREFIX when that is set) whose only drives are C: and K:, K: holding an empty
# card folder, `card` (with syx/Songs). Sets `output` for the editor's standard output, `pid` for
# the editor's process, which the clean-up at exit stops with the prefix's wine server, and
# `fail`, which says what failed and shows the output.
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
# No drive but C: and the card's: a new prefix maps Z: to this machine's "/".
find "$WINEPREFIX/dosdevices" -maxdepth 1 -name '?:' ! -name 'c:' -exec rm {} +
card=$work/card
mkdir -p "$card/syx/Songs"
ln -s "$card" "$WINEPREFIX/dosdevices/k:"
