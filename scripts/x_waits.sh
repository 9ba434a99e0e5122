# shellcheck shell=bash
# Waits for the editor under a virtual display, for scripts that drive it with xdotool. Each waits
# for the thing itself, looking often, so that it takes as long as the thing takes; the limits are
# generous, for a loaded machine. Sourced, with `output` naming the file that holds the editor's
# standard output.

# Runs a command until it succeeds, for up to the seconds given.
wait_until() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# Prints the id of the visible window whose name matches; waits up to 20 s for it.
wait_for_window() {
    timeout 20 xdotool search --sync --limit 1 --onlyvisible --name "$1" 2>/dev/null
}

is_closed() {
    ! xdotool search --onlyvisible --name "$1" >/dev/null 2>&1
}
wait_until_closed() {
    wait_until 20 is_closed "$1"
}

# Whether the editor's output holds a number of lines (one unless given) that start with a text.
has_output() {
    # shellcheck disable=SC2154 # output is the sourcing script's
    (($(grep -c "^$1" "$output" || true) >= ${2:-1}))
}
# Waits up to 20 s for them.
wait_for_output() {
    wait_until 20 has_output "$@"
}

# Whether the editor with the process id given shows a window besides the one given: a popup
# menu, which has no name to find it by.
shows_another_window() {
    local window
    for window in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        [[ $window == "$2" ]] || return 0
    done
    return 1
}

# Waits up to 20 s until the editor shows a popup menu over its main window. Any other window
# of the editor must be closed first: it would be taken for the menu.
wait_for_menu() {
    wait_until 20 shows_another_window "$1" "$2"
}

# Whether a file holds more lines than the number given.
has_more_lines() {
    (($(wc -l <"$1") > $2))
}

# Presses Ctrl+Q and waits for the editor, whose process id is in `pid`, to end; anything but exit
# status 0 goes to the sourcing script's `fail`. Clears `pid`, which its clean-up would stop.
quit_with_ctrl_q() {
    xdotool key ctrl+q
    local status=0
    # shellcheck disable=SC2154 # pid is the sourcing script's
    wait "$pid" || status=$?
    pid=
    ((status == 0)) || fail "exit status $status after Ctrl+Q, expected 0"
}
