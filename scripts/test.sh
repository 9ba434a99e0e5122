#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the suite headless through ctest, one
# entry per case; the core's tests built for Windows and run under wine; lintian on the Debian
# package made from the build the tests ran on; each fuzz target briefly; the suite again under
# AddressSanitizer and UndefinedBehaviorSanitizer, one entry per test program. Warnings are
# errors in every build. Ends with one line per stage: "stage: seconds".
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test windows
export EDITOR_WERROR=ON

times=()
background=()
timed() {
    local stage=$1 start=$SECONDS
    shift
    "$@"
    times+=("$stage: $((SECONDS - start))")
}
finish() {
    local pid
    for pid in "${background[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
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
timed configure env BUILD_STEP=configure scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DEDITOR_BUILD_TESTS=ON -DEDITOR_BUILD_BENCHMARKS=ON -DEDITOR_WERROR=ON "${packager_flags[@]}"
timed build scripts/build.sh

# Much of the plain run waits (JACK servers starting, the virtual display): the Windows tree
# builds beside it at the lowest priority, its output kept for the end of that stage.
mkdir -p build-windows
windows_start=$SECONDS
WINDOWS_STEP=build nice -n 19 scripts/test-windows.sh >build-windows/build.log 2>&1 &
background+=($!)
export QT_QPA_PLATFORM=offscreen
timed ctest ctest --test-dir build --output-on-failure --parallel "$(nproc)"

# The core and its tests built for Windows and run under wine.
windows_status=0
wait "${background[-1]}" || windows_status=$?
cat build-windows/build.log
((windows_status == 0)) || exit "$windows_status"
times+=("windows build (beside ctest): $((SECONDS - windows_start))")
timed windows env WINDOWS_STEP=test scripts/test-windows.sh

# The Debian package, from build/, must satisfy lintian.
timed package scripts/check-package.sh build

timed fuzz scripts/fuzz.sh "${FUZZ_SECONDS:-7}"

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer: any report fails.
# Built at -O1 -g1: it is built to find faults, not to be fast. Leaks inside system libraries are
# suppressed by scripts/lsan.supp.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
timed "sanitizer build" env BUILD_DIR=build-asan scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DEDITOR_WERROR=ON \
    -DEDITOR_TESTS_PER_EXECUTABLE=ON
# Left to the plain run: the formatting check; the end-to-end tests, which drive the real window
# under xvfb, where the X keyboard library's strings trip strict_string_checks inside Qt's own
# start-up; and the case that leaves a child one free file descriptor, where the sanitizer
# runtime itself cannot open what it needs to check a call (a GoogleTest filter, since each
# program is one ctest entry here).
GTEST_FILTER='-*FoldersTheRebuildCannotListGoToTheConsole*' \
    timed "sanitizer ctest" ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" \
    --exclude-regex '^(code_is_formatted|.*_e2e.*)$'
