#!/usr/bin/env bash
# Builds the benchmarks in Release (build-bench/) and prints every figure beside its baseline,
# measured in the same run, with the ratio and the target. Extra arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${BENCH_BUILD_DIR:-build-bench}
BUILD_DIR=$build_dir scripts/build.sh -DCMAKE_BUILD_TYPE=Release -DEDITOR_BUILD_BENCHMARKS=ON \
    -DEDITOR_BUILD_TESTS=OFF "$@" >/dev/null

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
"$bin/make_midi_fixture" "$work/song.mid" 1000000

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

# The MIDI file baselines: mido.MidiFile loading the import benchmark's file, and saving the
# messages the export benchmark writes (the same channel messages, 120 ticks apart, after a
# track name and a tempo). Only the load and the save are timed.
if "$python" -c 'import mido' 2>/dev/null; then
    "$python" - "$work/song.mid" "$work/mido-saved.mid" >"$work/mido_smf.json" <<'PY'
import json, sys, time
import mido
path, saved = sys.argv[1], sys.argv[2]
start = time.perf_counter()
song = mido.MidiFile(path)
load_seconds = time.perf_counter() - start
track = mido.MidiTrack()
track.append(mido.MetaMessage('track_name', name='export', time=0))
track.append(mido.MetaMessage('set_tempo', tempo=500000, time=0))
delta = 0
for message in mido.merge_tracks(song.tracks):
    if not message.is_meta and message.type != 'sysex':
        track.append(message.copy(time=delta))
        delta = 120
out = mido.MidiFile(type=0, ticks_per_beat=480, tracks=[track])
start = time.perf_counter()
out.save(saved)
save_seconds = time.perf_counter() - start
print(json.dumps({"load_seconds": load_seconds, "save_seconds": save_seconds,
                  "messages": len(track) - 2}))
PY
fi
EDITOR_BENCH_SMF="$work/song.mid" "$bin/midi_file_bench" --benchmark_format=json \
    >"$work/midi_file.json" 2>/dev/null

export QT_QPA_PLATFORM=offscreen
export EDITOR_BENCH_MIDI="$work/rows.srq"
# Memory first, alone in its own process: freed memory of other figures would hide in the
# resident size otherwise.
"$bin/editor_bench" --benchmark_filter='^Memory' --benchmark_format=json \
    >"$work/memory.json" 2>/dev/null
"$bin/editor_bench" --benchmark_filter='^(Read|Refresh|RefillListWidget|Transform|DeleteAllRows|UndoDeleteAllRows|ReadCopied|CopyRows|PasteRows|ReloadTree|ListCard|FindInCard|ReadCardFiles|ReplaceCardFiles|SaveFile|SaveBytesOnce|Growth)' \
    --benchmark_format=json >"$work/main.json" 2>/dev/null

# The MIDI ports through a JACK server of the benchmark's own; skipped, with the reason, where
# jackd cannot start.
"$bin/ports_bench" --benchmark_format=json >"$work/ports.json" 2>/dev/null || true

python3 bench/report.py --work "$work" --probe "$bin/startup_probe" --card "$work/card/syx"
