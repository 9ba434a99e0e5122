#!/usr/bin/env bash
# Builds into build/ (or $BUILD_DIR); incremental when nothing changed. Arguments go to cmake's
# configure step, which runs when the folder has no cache yet or when arguments are given, so new
# flags reach a folder that is already configured. BUILD_TARGET builds that one target only.
#   scripts/build.sh [cmake arguments, e.g. -DCMAKE_CXX_FLAGS=...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BUILD_DIR:-build}
if [[ ! -f "$build_dir/CMakeCache.txt" ]]; then
    cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
elif (($# > 0)); then
    cmake -S . -B "$build_dir" "$@"
fi
target=()
if [[ -n ${BUILD_TARGET:-} ]]; then
    target=(--target "$BUILD_TARGET")
fi
cmake --build "$build_dir" --parallel "$(nproc)" "${target[@]}"
