#!/usr/bin/env bash
# Makes what a Windows user installs, from a Windows build of the editor (scripts/test-windows.sh
# makes one in build-windows/ and calls this):
#   <build>/package/Sorvane Editor <version> Setup.exe     the installer (NSIS)
#   <build>/package/sorvane-editor-<version>-windows-x64.zip   the same files, for no installer
# Both hold the stripped editor, the README, the licence, and the notices of what it links in: Qt
# under the LGPL-3 (with where its source comes from) and RtMidi, each with Debian's copyright
# file of the version built.
#   scripts/package-windows.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-windows}
# Qt's project set-up puts a Windows build's programs at the top of the build folder.
exe=$build_dir/sorvane-editor.exe
[[ -f $exe ]] || { echo "no $exe: build for Windows first (scripts/test-windows.sh)" >&2; exit 1; }
version=$(sed -nE 's/^project\(.* VERSION ([0-9.]+).*/\1/p' CMakeLists.txt)
qt_version=$(dpkg-query -W -f='${Version}' qt6-base-dev)
rtmidi_version=$(dpkg-query -W -f='${Version}' librtmidi-dev)

out=$build_dir/package
stage=$out/sorvane-editor-$version
rm -rf "$out"
mkdir -p "$stage"
x86_64-w64-mingw32-strip -o "$stage/sorvane-editor.exe" "$exe"

# Text files as Notepad opens them: CRLF line ends.
crlf() {
    sed 's/\r$//; s/$/\r/'
}
crlf <README.md >"$stage/README.txt"
{
    cat LICENSE
    cat <<EOF

This program links in Qt and RtMidi. Their licences, and where their source
comes from, are in THIRD-PARTY-NOTICES.txt beside the program.
EOF
} | crlf >"$stage/LICENSE.txt"

rule() {
    printf '%s\n' "========================================================================"
}
{
    cat <<EOF
Sorvane Editor $version for Windows: what it links in
$(rule)

sorvane-editor.exe is one program with these libraries linked into it.

1. Qt $qt_version (qtbase: Core, Gui, Widgets), under the GNU Lesser
   General Public License version 3 (LGPL-3), whose text follows, with the
   GNU General Public License version 3 that it builds on.

   Its source is Debian's source package qt6-base, version $qt_version:
       apt-get source qt6-base=$qt_version
       https://snapshot.debian.org/package/qt6-base/$qt_version/
   built as a static library for 64-bit Windows with this change, which the
   program's source holds as packaging/windows/qt6-base-mingw-static.patch:

$(sed 's/^/       /' packaging/windows/qt6-base-mingw-static.patch)

   The source of this program is public, with the scripts that built this
   file (scripts/build-qt-windows.sh builds Qt, scripts/test-windows.sh the
   program): you may build Qt with changes of your own and link the program
   with it again. Qt's own parts of other licences (the third-party code it
   bundles) are listed in Debian's copyright file of qt6-base below.

2. RtMidi $rtmidi_version, under the licence in its copyright file below,
   built from Debian's source package rtmidi of that version.

EOF
    rule
    echo "Debian's copyright file of qt6-base $qt_version"
    rule
    cat /usr/share/doc/libqt6core6/copyright
    rule
    echo "Debian's copyright file of rtmidi $rtmidi_version"
    rule
    cat /usr/share/doc/librtmidi-dev/copyright
    rule
    echo "GNU Lesser General Public License version 3"
    rule
    cat /usr/share/common-licenses/LGPL-3
    rule
    echo "GNU General Public License version 3"
    rule
    cat /usr/share/common-licenses/GPL-3
} | crlf >"$stage/THIRD-PARTY-NOTICES.txt"

setup="Sorvane Editor $version Setup.exe"
makensis -V2 -DVERSION="$version" -DSTAGE="$(realpath "$stage")" \
    -DICON="$PWD/packaging/windows/sorvane-editor.ico" -DOUTFILE="$(realpath "$out")/$setup" \
    packaging/windows/installer.nsi
zip=sorvane-editor-$version-windows-x64.zip
(cd "$out" && cmake -E tar cf "$zip" --format=zip "$(basename "$stage")")
echo "$out/$setup"
echo "$out/$zip"
