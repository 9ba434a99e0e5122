# What the end-to-end scripts that start the editor once share, sourced after x_display.sh: a
# work folder, the current one from here on, that goes at the end with the editor (its process
# id in pid); the editor's output file, output; fail, which says why under the script's name,
# e2e_name, and prints that output; and the waits of x_waits.sh.
here=${here:?the sourcing script sets here}
work=$(mktemp -d)
pid=
cleanup() {
    [[ -z $pid ]] || kill "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
output=$work/out.txt

fail() {
    echo "${e2e_name:?}: $*"
    echo "--- editor output:"
    cat "$output"
    exit 1
}

# shellcheck source=../../scripts/x_waits.sh
source "$here/../../scripts/x_waits.sh"

# With SCREENSHOTS=<folder>, saves the screen where the main window (its id in main) is, with
# what stands over it, as <folder>/<name>.png.
shoot() {
    [[ -n ${SCREENSHOTS:-} ]] || return 0
    # shellcheck disable=SC2034 # SCREEN and WINDOW come with the geometry, unused
    local X Y WIDTH HEIGHT SCREEN WINDOW
    # shellcheck disable=SC2154 # main: the sourcing script's window
    eval "$(xdotool getwindowgeometry --shell "$main")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$SCREENSHOTS/$1.png"
}
