#!/usr/bin/env bash
# Fails on an #include that points up the layers. Each folder may include its own headers and
# those of the folders listed for it; app/ and the test, benchmark and fuzz folders may include
# anything. midi/ and core/ include no Qt header either, and midi/ no header of file input and
# output: it turns bytes into rows and back, and core/ reads and writes the files. Reads the
# include lines only.
#   scripts/check-layers.sh [project folder]
set -euo pipefail
root=${1:-"$(dirname "$0")/.."}
cd "$root"

declare -A allowed=(
    [midi]="midi"
    [core]="core midi"
    [ui]="ui core midi"
    [tree]="tree ui core midi"
    [rows]="rows ui core midi"
    [ports]="ports ui core midi"
)
ours=" midi core ui tree rows ports app "
without_qt=" midi core "
without_file_io=" midi "
file_io_headers=" fstream cstdio stdio.h filesystem fcntl.h unistd.h io.h "

status=0
for folder in "${!allowed[@]}"; do
    [[ -d $folder ]] || continue
    while IFS=: read -r file line target; do
        top=${target%%/*}
        if [[ $target == */* && $ours == *" $top "* && " ${allowed[$folder]} " != *" $top "* ]]; then
            echo "$file:$line: $folder/ must not include $target (it may include: ${allowed[$folder]})"
            status=1
        elif [[ $without_qt == *" $folder "* && $target == Q* ]]; then
            echo "$file:$line: $folder/ must not include the Qt header $target"
            status=1
        elif [[ $without_file_io == *" $folder "* && $file_io_headers == *" $target "* ]]; then
            echo "$file:$line: $folder/ must not include $target (core/ reads and writes files)"
            status=1
        fi
    done < <(grep -rnE --include='*.cpp' --include='*.hpp' --include='*.h' \
                 '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$folder" |
             sed -E 's/^([^:]*):([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]([^">]*)[">].*/\1:\2:\3/')
done
exit $status
