#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for the given number
# of seconds (default 60), starting from the seeds in fuzz/corpus/. New inputs go to
# build-fuzz/corpus/, crashes to build-fuzz/findings/; any finding fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
targets=(reader_fuzz midi_file_fuzz compose_row_fuzz row_number_fuzz)
# The targets are Qt-free: no Qt to find, no moc to run. EDITOR_WERROR=ON makes warnings errors.
BUILD_DIR=$build_dir BUILD_TARGET="${targets[*]}" scripts/build.sh -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
    -DEDITOR_BUILD_GUI=OFF -DEDITOR_BUILD_TESTS=OFF -DEDITOR_BUILD_FUZZERS=ON \
    -DEDITOR_WERROR="${EDITOR_WERROR:-OFF}"
mkdir -p "$build_dir/findings"
for target in "${targets[@]}"; do
    seeds=fuzz/corpus/${target%_fuzz}
    corpus=$build_dir/corpus/${target%_fuzz}
    mkdir -p "$corpus"
    echo "== $target for ${seconds}s"
    log=$build_dir/$target.log
    status=0
    "$build_dir/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build_dir/findings/$target-" "$corpus" "$seeds" >"$log" 2>&1 || status=$?
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|==[0-9]+==ERROR|SUMMARY|[a-z_]+_fuzz: )' "$log" || true
    if ((status != 0)); then
        echo "$target found a fault (exit $status); see $log and $build_dir/findings/" >&2
        exit 1
    fi
done
