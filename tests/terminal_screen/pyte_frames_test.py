#!/usr/bin/env python3
"""The encoder's byte stream in a real terminal emulator (pyte): whatever frames are
dropped on the way (every third one sent, or a random third), the terminal ends on
the same cells as when every frame is sent, and as a single redraw of the last frame.
The ansi kind is read as CP437, the others as UTF-8."""
import argparse
import subprocess
import sys

import pyte

FULL_BLOCK = "\u2588"


def screen_after(encoder, kind, size, last, *extra):
    columns, lines = (int(n) for n in size.split("x"))
    data = subprocess.run([encoder, kind, size, str(last), *extra], check=True,
                          stdout=subprocess.PIPE).stdout
    screen = pyte.Screen(columns, lines)
    stream = pyte.Stream(screen)
    text = data.decode("cp437") if kind == "ansi" else data.decode("utf-8")
    if kind == "ansi":
        # CP437 bytes only: nothing that is UTF-8 of a block element.
        assert b"\xe2\x96" not in data, "UTF-8 in the ansi kind's bytes"
    stream.feed(text)
    cells = []
    for line in range(lines):
        row = screen.buffer[line]
        for column in range(columns):
            cell = row[column]
            # What the cell shows: a space no foreground, a full block no background.
            fg, bg = cell.fg, cell.bg
            if kind == "ansi":
                # A BBS client's plain attributes are light grey on black.
                fg = "white" if fg == "default" else fg
                bg = "black" if bg == "default" else bg
            foreground = None if cell.data == " " else (fg, cell.bold)
            background = None if cell.data == FULL_BLOCK else bg
            cells.append((cell.data, foreground, background, cell.reverse))
    return cells, len(data)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--encoder", required=True)
    args = parser.parse_args()
    failures = []
    cases = [("ansi", "80x25"), ("ansi", "160x50"), ("256", "80x25"), ("truecolor", "100x40")]
    last = 90
    for kind, size in cases:
        reference, _ = screen_after(args.encoder, kind, size, last, f"--from={last}")
        colours = {cell[1] for cell in reference if cell[1]} | {cell[2] for cell in reference}
        if len(colours) < 4:
            failures.append(f"{kind} {size}: the last frame shows only {colours}")
        for extra in (["--every=1"], ["--every=3"], ["--drop=7"], ["--drop=11", "--from=40"]):
            cells, length = screen_after(args.encoder, kind, size, last, *extra)
            if cells != reference:
                first = next(i for i, (a, b) in enumerate(zip(cells, reference)) if a != b)
                columns = int(size.split("x")[0])
                failures.append(f"{kind} {size} {' '.join(extra)}: line {first // columns + 1}, "
                                f"column {first % columns + 1} is {cells[first]}, "
                                f"a redraw shows {reference[first]}")
            else:
                print(f"{kind} {size} {' '.join(extra)}: same cells ({length} bytes)")
    for failure in failures:
        print("FAIL:", failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
