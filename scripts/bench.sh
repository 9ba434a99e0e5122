#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/) and prints every figure beside its baseline,
# measured in the same run, with the ratio and the target. Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BENCH_BUILD_DIR:-build-bench}
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=Release -DEDITOR_BUILD_BENCHMARKS=ON \
    -DEDITOR_BUILD_TESTS=OFF "$@" >/dev/null
cmake --build "$build_dir" --parallel "$(nproc)" >/dev/null

# The reading baseline is Debian's raw-MIDI stream parser, run by the system's Python.
python=/usr/bin/python3
if ! "$python" -c 'import mido' 2>/dev/null; then
    sudo=""
    [[ $(id -u) -ne 0 ]] && sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq python3-mido >/dev/null 2>&1 ||
        echo "python3-mido could not be installed: the reading ratio is skipped" >&2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bin="$build_dir/bench"
"$bin/make_fixture" "$work/rows.srq" 1000000
"$bin/make_card" "$work/card/syx" 1000

mido_json="$work/mido.json"
if "$python" -c 'import mido' 2>/dev/null; then
    "$python" - "$work/rows.srq" >"$mido_json" <<'PY'
import json, sys, time
import mido
data = open(sys.argv[1], "rb").read()
parser = mido.Parser()
start = time.perf_counter()
parser.feed(data)
seconds = time.perf_counter() - start
print(json.dumps({"messages": len(parser), "seconds": seconds}))
PY
fi

export QT_QPA_PLATFORM=offscreen
export EDITOR_BENCH_MIDI="$work/rows.srq"
# Memory first, alone in its own process: freed memory of other figures would hide in the
# resident size otherwise.
"$bin/editor_bench" --benchmark_filter='^Memory' --benchmark_format=json \
    >"$work/memory.json" 2>/dev/null
"$bin/editor_bench" --benchmark_filter='^(Read|Refresh|RefillListWidget|ReloadTree|ListCard|SaveFile|SaveBytesOnce|Growth)' \
    --benchmark_format=json >"$work/main.json" 2>/dev/null

# The MIDI ports through a JACK server of the benchmark's own; skipped, with the reason, where
# jackd cannot start.
"$bin/ports_bench" --benchmark_format=json >"$work/ports.json" 2>/dev/null || true

python3 bench/report.py --work "$work" --probe "$bin/startup_probe" --card "$work/card/syx"
