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
