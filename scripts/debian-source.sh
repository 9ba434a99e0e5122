#!/usr/bin/env bash
# Fetches and unpacks the Debian source of an installed package's exact version, through a private
# apt configuration whose deb-src entries are formed from the machine's own apt sources: the
# system's sources and package lists are left as they are. apt checks the files against the signed
# index; dpkg-source checks them again against the .dsc's checksums when it unpacks them.
#   scripts/debian-source.sh <binary package> <folder to unpack into>
# Prints the unpacked source folder.
set -euo pipefail
package=$1
into=$2

version=$(dpkg-query -W -f='${Version}' "$package")
source_name=$(dpkg-query -W -f='${source:Package}' "$package")
mkdir -p "$into"
into=$(cd "$into" && pwd)
apt_dir=$into/apt
mkdir -p "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/sources.list.d"

# deb822 files and one-line lists alike: every "deb" entry gains a "deb-src" twin.
: >"$apt_dir/sources.list"
for file in /etc/apt/sources.list.d/*.sources; do
    [[ -e $file ]] || continue
    sed -E 's/^Types:.*/Types: deb-src/' "$file" >"$apt_dir/sources.list.d/$(basename "$file")"
done
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -e $file ]] || continue
    sed -nE 's/^deb[[:space:]]/deb-src /p' "$file" >>"$apt_dir/sources.list"
done

apt_options=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=$(id -un)"
)
mkdir -p "$apt_dir/cache/archives/partial"
apt-get "${apt_options[@]}" update -qq >&2
(cd "$into" && apt-get "${apt_options[@]}" source --download-only -qq "$source_name=$version" >&2)

upstream=${version#*:}
upstream=${upstream%-*}
dsc=$(ls "$into/${source_name}_${version#*:}.dsc")
folder=$into/$source_name-${upstream%+*}
rm -rf "$folder"
# dpkg-source refuses a file whose size or checksum differs from the .dsc's.
dpkg-source --require-strong-checksums -x "$dsc" "$folder" >&2
echo "$folder"
