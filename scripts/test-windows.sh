#!/usr/bin/env bash
# Builds the editor's plain C++ libraries and their tests for 64-bit Windows with MinGW-w64, and
# runs the tests under wine through ctest, in a wine prefix of the run's own. The Qt window and
# RtMidi are not built: the ports come with their fake port only.
#   scripts/test-windows.sh [ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh windows

# Debian's wine64 puts no command on the PATH.
wine=$(dpkg -L wine64 | grep -m1 '/wine64$')
wineserver=$(dpkg -L wine64 | grep -m1 '/wineserver64$')
build_dir=${BUILD_DIR:-build-windows}

work=$(mktemp -d)
# No Mono or Gecko: wine would offer to download them.
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Where scripts/wine-run.sh notes the programs wine failed to start and that it ran again.
export WINE_RESTART_LOG=$work/restarts.log
cleanup() {
    if [[ -s $WINE_RESTART_LOG ]]; then
        echo "Wine failed to start these test programs; each was run again:"
        cat "$WINE_RESTART_LOG"
    fi
    "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# One wine server for the whole run, started before anything else uses the prefix: each test
# program then starts in a tenth of a second.
mkdir -p "$WINEPREFIX"
"$wineserver" -p
"$wine" wineboot --init >/dev/null 2>&1

# The tests are listed when ctest runs, so that the build needs no wine.
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DEDITOR_BUILD_GUI=OFF \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/wine-run.sh;$wine" \
    -DCMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE=PRE_TEST
cmake --build "$build_dir" --parallel "$(nproc)"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@"
