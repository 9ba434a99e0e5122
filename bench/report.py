#!/usr/bin/env python3
"""Prints the benchmark table: each figure, its baseline, the ratio and the target."""
import argparse
import json
import os
import statistics
import subprocess
import time


def load(path):
    if not os.path.exists(path):
        return {}
    with open(path) as f:
        try:
            runs = json.load(f)["benchmarks"]
        except (ValueError, KeyError):  # a benchmark that crashed left no table
            return {}
    return {run["name"].split("/iterations")[0].split("/min_time")[0]: run for run in runs}


def ms(run):
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run["real_time"] * scale


def startup_times(probe, card, runs=15):
    """Median wall time of each program from process start to its window shown."""
    times = {"editor": [], "bare": [], "label": []}
    for _ in range(runs):  # alternated, so that a noisy moment hits all
        for mode, args in (("editor", [probe, "editor", card]), ("bare", [probe, "bare"]),
                           ("label", [probe, "label"])):
            start = time.perf_counter()
            subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            times[mode].append((time.perf_counter() - start) * 1e3)
    return (statistics.median(times["editor"]), statistics.median(times["bare"]),
            statistics.median(times["label"]))


def add_midi_file_lines(work, add):
    """Import and export of a 10^6-message MIDI file, against mido on the same file and messages."""
    ours = load(os.path.join(work, "midi_file.json"))
    mido_path = os.path.join(work, "mido_smf.json")
    mido = {}
    if os.path.exists(mido_path) and os.path.getsize(mido_path) > 0:
        with open(mido_path) as f:
            mido = json.load(f)
    for name, figure, mido_key, mido_call in (
            ("ImportMidiFile/1000000", "Import MIDI file, 10^6 msgs", "load_seconds",
             "mido.MidiFile"),
            ("ExportMidiFile/1000000", "Export MIDI file, 10^6 rows", "save_seconds",
             "MidiFile.save")):
        run = ours.get(name)
        if run is None or run.get("error_occurred"):
            add(figure, "not run", "-", "-", ">= 50x", False)
            continue
        took = ms(run)
        if mido_key not in mido:
            add(figure, f"{took:.1f} ms", "mido: skipped", "-", ">= 50x", False)
            continue
        baseline = mido[mido_key] * 1e3
        ratio = baseline / took
        add(figure, f"{took:.1f} ms", f"{mido_call} {baseline:.0f} ms", f"{ratio:.1f}x",
            ">= 50x", ratio >= 50)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--work", required=True)
    parser.add_argument("--probe", required=True)
    parser.add_argument("--card", required=True)
    options = parser.parse_args()
    runs = load(os.path.join(options.work, "main.json"))
    runs.update(load(os.path.join(options.work, "memory.json")))
    lines = []  # (figure, value, baseline, ratio, target, holds)

    def add(figure, value, baseline, ratio, target, holds):
        verdict = "-" if holds is None else "yes" if holds else "NO"
        lines.append((figure, value, baseline, ratio, target, verdict))

    read = runs["Read/1000000"]
    rows_per_s = read["items_per_second"]
    mido_path = os.path.join(options.work, "mido.json")
    if os.path.exists(mido_path) and os.path.getsize(mido_path) > 0:
        with open(mido_path) as f:
            mido = json.load(f)
        mido_rate = mido["messages"] / mido["seconds"]
        ratio = rows_per_s / mido_rate
        add("Read 10^6 msgs (rows/s)", f"{rows_per_s / 1e6:.2f} M/s",
            f"mido {mido_rate / 1e6:.3f} M/s", f"{ratio:.1f}x", ">= 40x", ratio >= 40)
    else:
        print("python3-mido is not available: the reading ratio is skipped")
        add("Read 10^6 msgs (rows/s)", f"{rows_per_s / 1e6:.2f} M/s", "mido: skipped", "-",
            ">= 40x", False)

    add_midi_file_lines(options.work, add)

    memory = runs["Memory"]["bytes_per_row"]
    add("Memory (RSS bytes/row)", f"{memory:.1f} B", "-", "-", "<= 64 B", memory <= 64)

    refill = ms(runs["RefillListWidget/1000000"])
    for command in ("Delete", "Move", "Copy", "Edit", "UndoRedo", "Drop"):
        for place in ("first", "middle", "last"):
            took = ms(runs[f"Refresh/{command}/{place}"])
            add(f"Refresh {command} {place} (10^6)", f"{took:.2f} ms",
                f"QListWidget {refill:.0f} ms", f"{took / refill:.4f}x", "< 8 ms", took < 8)

    # Transform Rows titles the rows it changes as the reader does: a read of the same rows is
    # the measure of the pass, and the command adds the list's refresh and the undo step.
    read_ms = ms(read)
    for name, figure, limit in (("TransformRows/1000000", "Transform Rows 10^6 rows", 2.0),
                                ("TransformPass/1000000", "Transform pass 10^6 rows", 1.25)):
        took = ms(runs[name])
        add(figure, f"{took:.1f} ms", f"read {read_ms:.1f} ms", f"{took / read_ms:.2f}x",
            f"<= {limit:g}x", took <= limit * read_ms)
    # The undo step of a transform that changes one row near the top of 10^6 rows keeps that
    # row alone, not the rest of the list; the larger of the step as made and as undone.
    step = runs.get("TransformUndoStep/1000000")
    if step is None or step.get("error_occurred"):
        reason = step.get("error_message", "not run") if step else "not run"
        add("Transform undo step, 1 of 10^6 rows", reason, "-", "-", "<= 2x", False)
    else:
        held = max(step["step_bytes"], step["undone_step_bytes"])
        row = step["row_bytes"]
        add("Transform undo step, 1 of 10^6 rows", f"{held:.0f} B", f"one row {row:.0f} B",
            f"{held / row:.2f}x", "<= 2x", held <= 2 * row)

    # Ctrl+A and Delete Selected Rows over 10^6 rows, and its undo, each against a read of the
    # same rows; the step holds the rows once, as the list held them.
    for name, figure in (("DeleteAllRows/1000000", "Delete Selected Rows, all 10^6"),
                         ("UndoDeleteAllRows/1000000", "Undo of that delete")):
        run = runs.get(name)
        if run is None or run.get("error_occurred"):
            reason = run.get("error_message", "not run") if run else "not run"
            add(figure, reason, "-", "-", "<= 1x", False)
            continue
        took = ms(run)
        add(figure, f"{took:.1f} ms", f"read {read_ms:.1f} ms", f"{took / read_ms:.2f}x",
            "<= 1x", took <= read_ms)
    delete = runs.get("DeleteAllRows/1000000")
    if delete is not None and not delete.get("error_occurred"):
        held = delete["step_bytes"]
        listed = delete["list_bytes"]
        add("Delete undo step, 10^6 rows", f"{held / 2**20:.1f} MiB",
            f"the list {listed / 2**20:.1f} MiB", f"{held / listed:.2f}x", "<= 1.05x (once)",
            held <= 1.05 * listed)

    # Copy Rows of 10^5 rows (both clipboard forms) and their Paste into the middle of 10^6
    # rows, against a read of a file of the same rows; the paste of the same rows as another
    # program's text alone is for reference.
    copied = runs.get("ReadCopied/100000")
    for name, figure, limit in (("CopyRows/100000", "Copy Rows, 10^5 rows", 1.0),
                                ("PasteRows/100000", "Paste Rows, 10^5 into 10^6", 1.5),
                                ("PasteRowsText/100000", "Paste Rows from text, 10^5", None)):
        run = runs.get(name)
        target = "-" if limit is None else f"<= {limit:g}x"
        if run is None or run.get("error_occurred") or copied is None:
            reason = run.get("error_message", "not run") if run else "not run"
            add(figure, reason, "-", "-", target, None if limit is None else False)
            continue
        took = ms(run)
        baseline = ms(copied)
        add(figure, f"{took:.1f} ms", f"read {baseline:.1f} ms", f"{took / baseline:.2f}x",
            target, None if limit is None else took <= limit * baseline)

    reload = ms(runs["ReloadTree/10000"])
    listing = ms(runs["ListCard/10000"])
    add("reloadTree 10^4 entries", f"{reload:.2f} ms", f"listing {listing:.2f} ms",
        f"{reload / listing:.2f}x", "<= 2x", reload <= 2 * listing)

    # Find in Card and Transform Files over every command file of the 10^4-entry card, each
    # against the least its work takes: reading every file, and replacing every file with its own
    # bytes through the durable writer (Transform Files without its backup).
    for name, figure, base_name, base_label in (
            ("FindInCard/10000", "Find in Card 10^4 entries", "ReadCardFiles/10000",
             "reading the files"),
            ("TransformFiles/10000", "Transform Files 10^4 entries", "ReplaceCardFiles/10000",
             "replacing the files")):
        run, base = runs.get(name), runs.get(base_name)
        failed = next((r for r in (run, base) if r is None or r.get("error_occurred")), False)
        if failed is not False:
            reason = failed.get("error_message", "not run") if failed else "not run"
            add(figure, reason, "-", "-", "<= 1.5x", False)
            continue
        took, baseline = ms(run), ms(base)
        add(figure, f"{took:.2f} ms", f"{base_label} {baseline:.2f} ms",
            f"{took / baseline:.2f}x", "<= 1.5x", took <= 1.5 * baseline)

    save = ms(runs["SaveFile/1000000"])
    once = ms(runs["SaveBytesOnce/1000000"])
    add("Save File 10^6 rows", f"{save:.2f} ms", f"one write {once:.2f} ms",
        f"{save / once:.2f}x", "<= 1.5x", save <= 1.5 * once)

    editor, bare, label = startup_times(options.probe, options.card)
    add("Start-up, 10^3-file card", f"{editor:.1f} ms", f"empty window {bare:.1f} ms",
        f"{editor / bare:.2f}x", "<= 1.5x", editor <= 1.5 * bare)
    # For reference only: a window with one line of text pays the same font set-up.
    add("Start-up vs one-label window", f"{editor:.1f} ms", f"one label {label:.1f} ms",
        f"{editor / label:.2f}x", "-", None)

    per_message = {}
    for kind in ("Read", "Refresh"):
        for count in (1000, 10000, 100000, 1000000):
            run = runs[f"Growth/{kind}/{count}"]
            per_message[(kind, count)] = ms(run) * 1e6 / count
    for kind in ("Read", "Refresh"):
        small = per_message[(kind, 1000)]
        costs = "  ".join(f"{per_message[(kind, n)]:.1f}" for n in (1000, 10000, 100000, 1000000))
        big = per_message[(kind, 1000000)]
        # Refresh is meant to be flat in total, so its cost per message falls with size.
        holds = big <= 2 * min(per_message[(kind, n)] for n in (1000, 10000, 100000))
        add(f"Growth {kind} ns/msg 10^3..10^6", costs, f"10^3: {small:.1f}",
            f"{big / small:.2f}x", "flat", holds)

    ports = load(os.path.join(options.work, "ports.json"))
    capture = ports.get("Capture/10000")
    send = ports.get("SendRate/3000")
    for run, figure in ((capture, "Capture 10^4 msgs into 10^6 rows"), (send, "Send All Rows rate")):
        if run is None or run.get("error_occurred"):
            reason = run.get("error_message", "not run") if run else "not run"
            add(figure, f"skipped: {reason}", "-", "-", "-", False)
    if capture is not None and not capture.get("error_occurred"):
        batch = capture["ms_per_batch"]
        copy_middle = ms(runs["Refresh/Copy/middle"])
        add("Capture batch insert (10^6 rows)", f"{batch:.2f} ms (max {capture['max_ms_per_batch']:.2f})",
            f"Copy one row {copy_middle:.2f} ms", f"{batch / copy_middle:.2f}x", "< 8 ms", batch < 8)
        lost = capture["lost"]
        add("Capture 10^4 msgs back to back", f"{lost:.0f} lost, {capture['batches']:.0f} batches",
            "-", "-", "none lost", lost == 0)
    if send is not None and not send.get("error_occurred"):
        per_byte = send["us_per_byte"]
        cable = send["cable_us_per_byte"]
        share = cable / per_byte if per_byte > 0 else 0
        # JACK hands messages over once a period: the measure cannot tell one period apart.
        slack = send["period_share"]
        add("Send All Rows mean rate", f"{per_byte:.1f} us/byte", f"cable {cable:.0f} us/byte",
            f"{share:.4f}x", "0.90x..1.00x of the cable", 0.9 <= share <= 1 + slack)
        # A JACK server without real-time priority drops what a client late for its period
        # carried: on a busy machine that is a few messages.
        add("Send All Rows 9,000 bytes", f"{send['lost']:.0f} bytes lost", "-", "-", "none lost",
            send["lost"] == 0)

    headers = ("Figure", "Value", "Baseline", "Ratio", "Target", "Holds")
    widths = [max(len(str(row[i])) for row in lines + [headers]) for i in range(len(headers))]
    print("  ".join(h.ljust(w) for h, w in zip(headers, widths)))
    print("  ".join("-" * w for w in widths))
    for row in lines:
        print("  ".join(str(cell).ljust(w) for cell, w in zip(row, widths)))


if __name__ == "__main__":
    main()
