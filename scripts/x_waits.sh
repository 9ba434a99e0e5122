# Waits for the editor under a virtual display, for scripts that drive it with xdotool. Sourced,
# with `output` naming the file that holds the editor's standard output.

# Prints the id of the visible window whose name matches; waits up to 20 s for it.
wait_for_window() {
    timeout 20 xdotool search --sync --limit 1 --onlyvisible --name "$1" 2>/dev/null
}

wait_until_closed() {
    for _ in $(seq 200); do
        xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    return 1
}

# Waits up to 20 s until the editor's output holds a number of lines (one unless given) that
# start with a text.
wait_for_output() {
    for _ in $(seq 200); do
        (($(grep -c "^$1" "$output" || true) >= ${2:-1})) && return 0
        sleep 0.1
    done
    return 1
}
