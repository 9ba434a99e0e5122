#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the suite headless through ctest, one
# entry per case; the editor built for Windows (with Qt and RtMidi built once per machine from
# Debian's sources), its installer, and its tests run under wine; lintian on the Debian
# package made from the build the tests ran on; each fuzz target briefly; the suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, one entry per test program; the tests that
# start threads under ThreadSanitizer. Warnings are errors in every build. Ends with one line per stage: "stage: seconds".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test windows
export EDITOR_WERROR=ON

times=()
track=""
timed() {
    local stage=$1 start=$SECONDS
    shift
    "$@"
    times+=("$stage: $((SECONDS - start))")
}
finish() {
    if [[ -n $track ]]; then
        kill -- -"$track" 2>/dev/null || true
    fi
    if ((${#times[@]} > 0)); then
        printf '%s\n' "${times[@]}" "total: $SECONDS"
    fi
}
trap finish EXIT

# build/ is configured as a Debian packager would (scripts/packager_flags.sh), so that the
# package is made from the binary the tests run on. It may have been configured without the
# tests by scripts/run.sh. The benchmarks are built too, not run (scripts/bench.sh does that),
# so that they keep up with the interfaces they use.
source scripts/packager_flags.sh
timed configure env BUILD_STEP=configure scripts/build.sh "${build_flags[@]}" \
    -DEDITOR_BUILD_TESTS=ON -DEDITOR_BUILD_BENCHMARKS=ON -DEDITOR_WERROR=ON

# The other trees build one after another on a track of their own, at the lowest priority, from
# the start: build/ and the tests take the processors they need, and what they leave (the waits
# of the tests for JACK servers, the virtual display or wine; a link that holds up the rest of
# build/) goes to the other trees. Each build's output is shown when the stage that needs it
# starts.
sanitizer_options() {
    export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
    export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
}
thread_sanitizer_options() {
    export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp"
}
# The programs whose tests start threads, each with the ctest entries it makes: the send, the
# capture's and the receive's queues, the ports over fake and JACK ports (ports_tests,
# ports_jack_tests); the wait dialog and start-up's listing (ui_tests); the search and the
# transform over a card's files, and their commands' waits (card_tests).
declare -A thread_tests=([ports_tests]=ports_tests [ports_jack_tests]='ports_jack_.*'
    [ui_tests]=ui_ui_tests [card_tests]=card_tests)
# The case that leaves a child one free file descriptor, where the sanitizer runtime itself
# cannot open what it needs to check a call.
asan_excluded_case=FoldersTheRebuildCannotListGoToTheConsole
logs=build/track
rm -rf "$logs"
mkdir -p "$logs"
track_build() {
    local name=$1 start=$SECONDS status=0
    shift
    "$@" >"$logs/$name.log" 2>&1 || status=$?
    echo "$name (in the background): $((SECONDS - start))" >"$logs/$name.time"
    echo "$status" >"$logs/$name.status"
    return "$status"
}
await_build() {
    local name=$1
    while [[ ! -f $logs/$name.status ]]; do
        if ! kill -0 "$track" 2>/dev/null; then
            echo "the builds beside the tests stopped before $name" >&2
            return 1
        fi
        sleep 1
    done
    cat "$logs/$name.log"
    times+=("$(cat "$logs/$name.time")")
    return "$(cat "$logs/$name.status")"
}
# In a process group of its own (job control on while it starts), so that it stops as a whole.
set -m
(
    renice -n 19 "$BASHPID" >/dev/null
    track_build "windows build" env WINDOWS_STEP=build scripts/test-windows.sh
    track_build "fuzz build" env FUZZ_STEP=build scripts/fuzz.sh
    # At -O1 -g1: this tree is built to find faults, not to be fast. The discovery of the cases
    # during the build runs with the sanitizers' options too.
    sanitizer_options
    track_build "sanitizer build" env BUILD_DIR=build-asan scripts/build.sh \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
        -DEDITOR_WERROR=ON -DEDITOR_TESTS_PER_EXECUTABLE=ON
    thread_sanitizer_options
    track_build "thread sanitizer build" env BUILD_DIR=build-tsan \
        BUILD_TARGET="${!thread_tests[*]}" scripts/build.sh \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
        -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer" \
        -DEDITOR_WERROR=ON -DEDITOR_TESTS_PER_EXECUTABLE=ON
) &
track=$!
set +m

timed build scripts/build.sh

export QT_QPA_PLATFORM=offscreen
timed ctest ctest --test-dir build --output-on-failure --parallel "$(nproc)"

# The Debian package, from build/, must satisfy lintian.
timed package scripts/check-package.sh build

# The editor and its tests built for Windows and run under wine, with its installer.
await_build "windows build"
timed windows env WINDOWS_STEP=test scripts/test-windows.sh

await_build "fuzz build"
timed fuzz env FUZZ_STEP=run scripts/fuzz.sh "${FUZZ_SECONDS:-7}"

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer: any report fails.
# Leaks inside system libraries are suppressed by scripts/lsan.supp.
await_build "sanitizer build"
sanitizer_options
# Left to the plain run: the formatting check; the end-to-end tests, which drive the real window
# under xvfb, where the X keyboard library's strings trip strict_string_checks inside Qt's own
# start-up; and asan_excluded_case (a GoogleTest filter, since most programs are one ctest entry
# each here).
GTEST_FILTER="-*$asan_excluded_case*" \
    timed "sanitizer ctest" ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" \
    --exclude-regex "^(code_is_formatted|.*_e2e.*|.*$asan_excluded_case.*)\$"

# The tests that start threads under ThreadSanitizer: any report fails. Reports inside libraries
# we do not build are suppressed by scripts/tsan.supp.
await_build "thread sanitizer build"
thread_sanitizer_options
thread_entries=$(IFS='|' && echo "${thread_tests[*]}")
timed "thread sanitizer ctest" ctest --test-dir build-tsan --output-on-failure \
    --parallel "$(nproc)" --tests-regex "^($thread_entries)\$"
