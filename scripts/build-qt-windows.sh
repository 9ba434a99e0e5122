#!/usr/bin/env bash
# Builds the two libraries the Windows editor links, once per machine, from Debian's own sources
# of the versions installed here:
#   - Qt (qt6-base-dev's version; the cross build runs this machine's moc, rcc and uic, so the
#     versions must match), static, for MinGW-w64, with only what the editor uses, and with
#     packaging/windows/qt6-base-mingw-static.patch applied;
#   - RtMidi (librtmidi-dev's version), static, with its WinMM back end.
# Each is installed into a folder of ~/.cache/sorvane-editor named after its version and recipe,
# which every later build on the machine reuses; a folder is only used once its build finished.
#   scripts/build-qt-windows.sh           builds what is missing, then prints the two folders
#                                         (Qt's, RtMidi's) on standard output, one per line
#   scripts/build-qt-windows.sh --print   only prints them
# Qt takes about 25 minutes of two cores; the script is safe to run from two clones at once.
set -euo pipefail
cd "$(dirname "$0")/.."
project=$PWD
cache=${EDITOR_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sorvane-editor}

qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
rtmidi_version=$(dpkg-query -W -f='${Version}' librtmidi-dev)
qt_patch=packaging/windows/qt6-base-mingw-static.patch

# Everything the editor leaves out; the third-party libraries Qt bundles are built in, so the
# install needs nothing from the system. FreeType stays: the offscreen platform the tests run on
# draws text with it. Debian's source has no Wintab header (it is not free), hence no tablets.
qt_options=(
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_direct2d=OFF -DFEATURE_sql=OFF
    -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_printsupport=OFF -DFEATURE_concurrent=OFF
    -DFEATURE_xml=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF -DFEATURE_ico=OFF
    -DFEATURE_tabletevent=OFF
    -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_harfbuzz=OFF
    -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_doubleconversion=OFF
    -DFEATURE_system_libb2=OFF -DFEATURE_system_md4c=OFF
)
# WinMM only: RtMidi would otherwise take this machine's JACK, through its pkg-config, for Windows'.
rtmidi_options=(-DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DRTMIDI_BUILD_TESTING=OFF
    -DRTMIDI_API_WINMM=ON -DRTMIDI_API_JACK=OFF
    -DCMAKE_EXPORT_NO_PACKAGE_REGISTRY=ON)

recipe_key() {
    printf '%s\n' "$@" | sha256sum | cut -c1-8
}
qt_prefix=$cache/qt-$qt_version-$(recipe_key "$(cat "$qt_patch")" "${qt_options[@]}")-mingw-w64
rtmidi_prefix=$cache/rtmidi-$rtmidi_version-$(recipe_key "${rtmidi_options[@]}")-mingw-w64

if [[ ${1:-} == --print ]]; then
    echo "$qt_prefix"
    echo "$rtmidi_prefix"
    exit 0
fi

scripts/deps.sh windows
mkdir -p "$cache"
# One build at a time on the machine: a second clone waits, then finds the folders ready.
exec 9>"$cache/build.lock"
flock 9

toolchain=$project/cmake/mingw-w64.cmake
stamp=.built-by-sorvane-editor

# build_one <name> <prefix> <binary package> <patch or ""> <cmake arguments...>
build_one() {
    local name=$1 prefix=$2 package=$3 patch=$4
    shift 4
    if [[ -e $prefix/$stamp ]]; then
        return 0
    fi
    local work=$prefix.work started=$SECONDS source
    echo "Building $name for Windows into $prefix" >&2
    rm -rf "$prefix" "$work/source"
    source=$(scripts/debian-source.sh "$package" "$work/source")
    if [[ -n $patch ]]; then
        patch -d "$source" -p1 --forward --quiet <"$patch"
    fi
    # The build folder is kept until the install is done, so an interrupted build resumes.
    cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >"$work/configure.log" ||
        { tail -40 "$work/configure.log" >&2; return 1; }
    cmake --build "$work/build" >"$work/build.log" || { tail -40 "$work/build.log" >&2; return 1; }
    cmake --install "$work/build" >"$work/install.log"
    echo "$name: built in $((SECONDS - started)) s" >"$prefix/$stamp"
    cat "$prefix/$stamp" >&2
    rm -rf "$work"
}

# Qt's cross build runs this machine's tools (moc, rcc, uic and the CMake helpers).
build_one Qt "$qt_prefix" qt6-base-dev "$project/$qt_patch" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${qt_options[@]}"
build_one RtMidi "$rtmidi_prefix" librtmidi-dev "" "${rtmidi_options[@]}"

echo "$qt_prefix"
echo "$rtmidi_prefix"
