# shellcheck shell=bash
# Waits of the end-to-end scripts besides those of scripts/x_waits.sh. Each waits for the thing
# itself, looking often, so that it takes as long as the thing takes; the limits are generous,
# for a loaded machine. Sourced.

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
