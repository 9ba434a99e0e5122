# Sourced by the end-to-end tests that need MIDI ports: a JACK server of the test's own on the
# dummy driver, so that nothing else on the machine is touched, and the clients the test starts
# on it (their process ids go into `clients`). Always the same name: JACK's table has room for
# eight servers, and one that was killed keeps its place until a server of the same name starts.
# The tests that use it hold ctest's "jack" lock. Needs $work and wait_until (x_waits.sh).
# shellcheck shell=bash

server=
clients=()

# Whether the server has no client left on its books: only its own ports are listed. Not grep -q:
# a grep that stops at the first line can end jack_lsp by SIGPIPE, which pipefail counts.
server_has_no_clients() {
    # shellcheck disable=SC2143
    [[ -z $(jack_lsp 2>/dev/null | grep -v '^system:') ]]
}

server_answers() {
    jack_lsp >/dev/null 2>&1
}

# Starts the server and waits until it answers; exit status 77 (skipped) when it does not.
start_jack_server() {
    export JACK_DEFAULT_SERVER=sorvane-e2e
    # shellcheck disable=SC2154 # work: the sourcing script's folder
    jackd --no-realtime -d dummy -r 48000 -p 1024 >"$work/jackd.txt" 2>&1 &
    server=$!
    wait_until 20 server_answers || {
        echo "skipped: the JACK server did not start"
        exit 77
    }
}

# The clients end first, the last started first, and the server once it has them all off its
# books: a server stopped with a client still on them waits five seconds for it, as does a
# client whose server ends under it.
stop_jack() {
    local i
    for ((i = ${#clients[@]} - 1; i >= 0; i--)); do
        kill "${clients[i]}" 2>/dev/null || true
        wait "${clients[i]}" 2>/dev/null || true
    done
    clients=()
    if [[ -n $server ]]; then
        wait_until 10 server_has_no_clients || true
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
        server=
    fi
}

# For the scripts that source editor_workspace.sh too, as their exit trap: the editor and the
# peers end first, then the server; then the work folder goes.
finish_with_jack() {
    # shellcheck disable=SC2154 # pid: editor_workspace.sh's
    if [[ -n $pid ]]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        pid=
    fi
    stop_jack
    cleanup
}
