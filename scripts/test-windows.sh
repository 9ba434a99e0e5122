#!/usr/bin/env bash
# Builds the editor's plain C++ libraries and their tests for 64-bit Windows with MinGW-w64, and
# runs the tests under wine through ctest, one entry per test program, in a wine prefix of the
# run's own. The Qt window and RtMidi are not built: the ports come with their fake port only.
#   scripts/test-windows.sh [ctest arguments]
# WINDOWS_STEP=build only builds; WINDOWS_STEP=test only runs what was built (scripts/test.sh
# builds while the Linux tests run). EDITOR_WERROR=ON makes warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh windows
step=${WINDOWS_STEP:-all}

# Debian's wine64 puts no command on the PATH.
wine=$(dpkg -L wine64 | grep -m1 '/wine64$')
wineserver=$(dpkg -L wine64 | grep -m1 '/wineserver64$')
build_dir=${BUILD_DIR:-build-windows}

if [[ $step != test ]]; then
    # The tests are listed when ctest runs, so that the build needs no wine. Optimised as the
    # editor is, without debugging information, which would cost a third of the compile time.
    BUILD_DIR=$build_dir scripts/build.sh -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DEDITOR_BUILD_GUI=OFF \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/wine-run.sh;$wine" \
        -DEDITOR_TESTS_PER_EXECUTABLE=ON -DEDITOR_WERROR="${EDITOR_WERROR:-OFF}"
fi
[[ $step != build ]] || exit 0

work=$(mktemp -d)
# No Mono or Gecko: wine would offer to download them.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Where scripts/wine-run.sh notes the programs wine failed to start and that it ran again.
export WINE_RESTART_LOG=$work/restarts.log
cleanup() {
    if [[ -s $WINE_RESTART_LOG ]]; then
        echo "Wine failed to start these test programs; each was run again:"
        cat "$WINE_RESTART_LOG"
    fi
    WINEPREFIX=$work/prefix "$wineserver" -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
# The prefix is made once, and its server waited for, so that its registry is on disk: the
# drive letter test starts from a copy of it (WINE_TEMPLATE_PREFIX) rather than making its own.
export WINE_TEMPLATE_PREFIX=$work/template
WINEPREFIX=$WINE_TEMPLATE_PREFIX "$wine" wineboot --init >/dev/null 2>&1
WINEPREFIX=$WINE_TEMPLATE_PREFIX "$wineserver" -w
cp -a "$WINE_TEMPLATE_PREFIX" "$work/prefix"
export WINEPREFIX=$work/prefix
# One wine server for the whole run: each test program then starts in a tenth of a second.
"$wineserver" -p
ctest --test-dir "$build_dir" --output-on-failure --parallel "$(nproc)" "$@"
