#!/usr/bin/env bash
# Builds into build/ (or $BUILD_DIR) with Ninja; incremental when nothing changed. Arguments go to
# cmake's configure step, which runs when the folder has no cache yet or when arguments are given,
# so new flags reach a folder that is already configured. A folder another generator made is
# made again. BUILD_TARGET builds those targets only (separated by spaces); BUILD_STEP=configure
# only configures.
#   scripts/build.sh [cmake arguments, e.g. -DCMAKE_CXX_FLAGS=...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
if [[ -f $build_dir/CMakeCache.txt ]] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$build_dir/CMakeCache.txt"; then
    echo "$build_dir was configured for another generator: configuring it again for Ninja"
    rm -rf "$build_dir/CMakeCache.txt" "$build_dir/CMakeFiles"
fi
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif (($# > 0)); then
    cmake -S . -B "$build_dir" "$@"
fi
[[ ${BUILD_STEP:-} != configure ]] || exit 0
target=()
if [[ -n ${BUILD_TARGET:-} ]]; then
    read -ra names <<<"$BUILD_TARGET"
    target=(--target "${names[@]}")
fi
cmake --build "$build_dir" --parallel "$(nproc)" "${target[@]}"
