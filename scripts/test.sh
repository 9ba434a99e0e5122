#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless through ctest; then the core's
# tests built for Windows under wine; then lintian on the Debian package; then each fuzz target
# briefly; then the suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh test
# build/ may have been configured without the tests by scripts/run.sh. The benchmarks are built
# too, not run (scripts/bench.sh does that), so that they keep up with the interfaces they use.
scripts/build.sh -DEDITOR_BUILD_TESTS=ON -DEDITOR_BUILD_BENCHMARKS=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)"

# The core and its tests built for Windows and run under wine.
scripts/test-windows.sh

# The Debian package, from a Release build of its own, must satisfy lintian.
scripts/check-package.sh

scripts/fuzz.sh "${FUZZ_SECONDS:-7}"

# The same suite built with AddressSanitizer and UndefinedBehaviorSanitizer: any report fails.
# Leaks inside system libraries are suppressed by scripts/lsan.supp; the test discovery runs
# during the build see the same options.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
BUILD_DIR=build-asan scripts/build.sh \
    -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
# Left to the plain run: the formatting check; the end-to-end tests, which drive the real window
# under xvfb, where the X keyboard library's strings trip strict_string_checks inside Qt's own
# start-up; and the test that leaves a child one free file descriptor, where
# the sanitizer runtime itself cannot open what it needs to check a call.
ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" \
    --exclude-regex '^(code_is_formatted|.*_e2e.*|.*FoldersTheRebuildCannotListGoToTheConsole.*)$'
