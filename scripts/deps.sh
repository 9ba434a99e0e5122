#!/usr/bin/env bash
# Installs the Debian packages of the named sets, only those that are missing.
#   scripts/deps.sh editor        building and running the editor
#   scripts/deps.sh screenshots   running it under a virtual display (scripts/screenshots.sh)
#   scripts/deps.sh test          all of the above, and the tests, fuzzers and benchmarks
#   scripts/deps.sh windows       building the core and its tests for Windows and running them
#                                 under wine (scripts/test-windows.sh)
#   scripts/deps.sh               the same as test
set -euo pipefail

# gzip compresses the manual page and the changelog that the build installs; RtMidi reaches
# the MIDI ports of ALSA and JACK, which the build also asks pkg-config for. Every build goes
# through Ninja and ccache; the test and benchmark programs link with lld.
editor=(cmake g++ ninja-build ccache pkg-config qt6-base-dev libgl-dev gzip librtmidi-dev
    libasound2-dev libjack-jackd2-dev)
screenshots=(xvfb xauth xdotool xclip imagemagick)
# The unit tests, clang for the fuzzers, the formatting check, the tools that make and mount
# FAT32 and exFAT card images, FUSE 3 for the file system of the power-cut tests, lintian for the
# package check, and the accessibility bus
# (dbus-run-session) with a Python client for the end-to-end tests that read the window over it,
# and a JACK server for the tests and benchmarks of the MIDI ports.
test_tools=(
    lld
    libgtest-dev libgmock-dev libbenchmark-dev
    jackd2 python3-mido
    clang-format-14
    clang libclang-rt-14-dev
    dbus dbus-daemon at-spi2-core python3 python3-gi gir1.2-atspi-2.0
    dosfstools fusefat exfatprogs exfat-fuse
    libfuse3-dev
    lintian
)
# MinGW-w64 with POSIX threads (std::thread), wine, and GoogleTest's sources to build for Windows;
# the tools that fetch Debian's sources of Qt and RtMidi (the versions of the packages named, whose
# host tools the cross build runs), NSIS for the installer, a virtual display to drive the
# Windows window on, wine's dialog font for its prefixes, and the OCR that reads the window's fields.
windows=(cmake ninja-build ccache g++-mingw-w64-x86-64-posix wine64 googletest
    dpkg-dev patch xz-utils perl qt6-base-dev librtmidi-dev nsis xvfb xauth xdotool imagemagick fonts-dejavu-core
    fonts-wine tesseract-ocr)

packages=()
for set in "${@:-test}"; do
    case $set in
    editor) packages+=("${editor[@]}") ;;
    screenshots) packages+=("${screenshots[@]}") ;;
    test) packages+=("${editor[@]}" "${screenshots[@]}" "${test_tools[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    *)
        echo "unknown package set '$set': editor, screenshots, test or windows" >&2
        exit 2
        ;;
    esac
done

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

echo "Installing: ${missing[*]}"
sudo=()
if [[ $(id -u) -ne 0 ]]; then
    sudo=(sudo)
fi
# jackd2 asks at install whether it may run with real-time priority: the tests need not.
if [[ " ${missing[*]} " == *" jackd2 "* ]]; then
    echo "jackd2 jackd/tweak_rt_limits boolean false" | "${sudo[@]}" debconf-set-selections
fi
# Through env, so that sudo does not drop it.
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
"${apt[@]}" update -qq || true
"${apt[@]}" install -y -qq --no-install-recommends "${missing[@]}"
