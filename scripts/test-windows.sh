#!/usr/bin/env bash
# Builds the whole editor for 64-bit Windows with MinGW-w64, against the static Qt and RtMidi that
# scripts/build-qt-windows.sh builds once per machine from Debian's sources, makes its installer
# and zip (scripts/package-windows.sh), and runs the tests under wine through ctest, one entry per
# test program, in a wine prefix of the run's own: the core's tests, the Qt tests on the offscreen
# platform, the real executable driven on a virtual display, and the installer.
#   scripts/test-windows.sh [ctest arguments]
# WINDOWS_STEP=build only builds and packages; WINDOWS_STEP=test only runs what was built
# (scripts/test.sh builds while the Linux tests run). EDITOR_WERROR=ON makes warnings errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh windows
step=${WINDOWS_STEP:-all}

# Debian's wine64 puts no command on the PATH.
wine=$(dpkg -L wine64 | grep -m1 '/wine64$')
wineserver=$(dpkg -L wine64 | grep -m1 '/wineserver64$')
build_dir=${BUILD_DIR:-build-windows}

if [[ $step != test ]]; then
    folders=$(scripts/build-qt-windows.sh)
    qt=$(sed -n 1p <<<"$folders")
    rtmidi=$(sed -n 2p <<<"$folders")
    # Qt's toolchain file finds the cross-built Qt and hands on to the project's for the compilers.
    toolchain=$qt/lib/cmake/Qt6/qt.toolchain.cmake
    if [[ -f $build_dir/CMakeCache.txt ]] &&
        ! grep -qxF "CMAKE_TOOLCHAIN_FILE:FILEPATH=$toolchain" "$build_dir/CMakeCache.txt"; then
        echo "$build_dir was configured with another toolchain: configuring it afresh"
        rm -rf "$build_dir"
    fi
    # The tests are listed when ctest runs, so that the build needs no wine. Optimised as the
    # editor is, without debugging information, which would cost a third of the compile time.
    BUILD_DIR=$build_dir scripts/build.sh -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/mingw-w64.cmake" \
        -DRtMidi_DIR="$rtmidi/share/rtmidi" \
        -DCMAKE_CROSSCOMPILING_EMULATOR="$PWD/scripts/wine-run.sh;$wine" \
        -DEDITOR_TESTS_PER_EXECUTABLE=ON -DEDITOR_WERROR="${EDITOR_WERROR:-OFF}"
    scripts/package-windows.sh "$build_dir"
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
