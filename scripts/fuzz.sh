#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each for the given number
# of seconds (default 60), as many at once as there are cores, starting from the seeds in
# fuzz/corpus/. New inputs go to build-fuzz/corpus/, crashes to build-fuzz/findings/; any finding
# fails the script. FUZZ_STEP=build only builds; FUZZ_STEP=run only runs what was built.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
step=${FUZZ_STEP:-all}
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
targets=(reader_fuzz midi_file_fuzz compose_row_fuzz row_number_fuzz sysex_fuzz clipboard_fuzz
    transform_bytes_fuzz)
if [[ $step != run ]]; then
    # The targets are Qt-free: no Qt to find, no moc to run. Line tables (-g1) are all a
    # finding's stack needs. EDITOR_WERROR=ON makes warnings errors.
    BUILD_DIR=$build_dir BUILD_TARGET="${targets[*]}" scripts/build.sh \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1 -DNDEBUG" \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all" \
        -DEDITOR_BUILD_GUI=OFF -DEDITOR_BUILD_TESTS=OFF -DEDITOR_BUILD_FUZZERS=ON \
        -DEDITOR_WERROR="${EDITOR_WERROR:-OFF}"
fi
[[ $step != build ]] || exit 0

mkdir -p "$build_dir/findings"
fuzz() {
    local target=$1
    local seeds=fuzz/corpus/${target%_fuzz} corpus=$build_dir/corpus/${target%_fuzz}
    local log=$build_dir/$target.log
    mkdir -p "$corpus"
    "$build_dir/fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="$build_dir/findings/$target-" "$corpus" "$seeds" >"$log" 2>&1
}
# Each target runs on a core of its own, for its whole time.
declare -A running=()
failed=0
wait_for_one() {
    local pid status=0 target
    wait -n -p pid "${!running[@]}" || status=$?
    target=${running[$pid]}
    unset "running[$pid]"
    echo "== $target for ${seconds}s"
    grep -E '^(stat::number_of_executed_units|stat::new_units_added|==[0-9]+==ERROR|SUMMARY|[a-z_]+_fuzz: )' \
        "$build_dir/$target.log" || true
    if ((status != 0)); then
        echo "$target found a fault (exit $status); see $build_dir/$target.log and $build_dir/findings/" >&2
        failed=1
    fi
}
for target in "${targets[@]}"; do
    while ((${#running[@]} >= $(nproc))); do
        wait_for_one
    done
    fuzz "$target" &
    running[$!]=$target
done
while ((${#running[@]} > 0)); do
    wait_for_one
done
exit "$failed"
