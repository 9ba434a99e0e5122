#!/usr/bin/env python3
"""Writes the sample card under examples/card/syx (run again to recreate it)."""
import pathlib

ROOT = pathlib.Path(__file__).resolve().parent.parent / "examples" / "card" / "syx"


def note_run(channel, notes, velocity):
    # One status byte, then running status: note on/off pairs with velocity 0 as note off.
    data = [0x90 | channel]
    for note in notes:
        data += [note, velocity, note, 0]
    return data


FILES = {
    "Songs/intro.srq": note_run(0, [60, 62, 64, 65, 67, 69, 71, 72], 100),
    "Songs/verse.srq": [
        0xC0, 5, 0xC1, 33, 0xB0, 7, 100, 0xB0, 10, 64, 0xB1, 7, 90, 64, 127,
        0x91, 40, 96, 0xE1, 0, 64, 0xE1, 0, 80, 0x81, 40, 0, 0xB1, 64, 0, 0xD2, 70,
    ],
    "Live/clock-pattern.srq": [0xFA] + [0xF8] * 6 + [0x99, 36, 120, 0xF8, 0xF8, 0x89, 36, 0, 0xFC],
    "Live/Patches/with-sysex.srq": [
        0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7, 0xB0, 0, 0, 0xB0, 32, 1, 0xC0, 12, 0x90, 48, 80,
    ],
    "Live/Patches/bank.syx": [0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7],
    ".card-id": list(b"SORVANE-DEMO\n"),
}


def main():
    for relative, data in FILES.items():
        path = ROOT / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(bytes(data))
    (ROOT / "Empty").mkdir(exist_ok=True)
    (ROOT / "Empty" / ".keep").write_bytes(b"")


if __name__ == "__main__":
    main()
