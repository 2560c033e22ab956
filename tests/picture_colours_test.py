#!/usr/bin/env python3
"""A picture brings its own colours for entries 192..255: the checker takes
them, the headless host shows them in its PNG and GIF, and a palette whose
fire entries differ is refused with the way to convert it."""

import argparse
import os
import subprocess
import sys
import tempfile

import picture_checks

parser = argparse.ArgumentParser()
parser.add_argument("--bbsad", required=True)
parser.add_argument("--checker", required=True)
args = parser.parse_args()
failures = []


def run(*command):
    return subprocess.run(command, capture_output=True, text=True)


def expand(level):
    return level << 2 | level >> 4


with tempfile.TemporaryDirectory() as work:
    shown = os.path.join(work, "shown.png")
    run(args.bbsad, "--headless", "--frames", "0", "--png", shown)
    show_palette = picture_checks.read_indexed_png(shown)[2]

    # Greens and purples, which the show's own table lacks, in a band of stripes.
    own = bytearray(show_palette)
    for k in range(64):
        own[3 * (192 + k):3 * (193 + k)] = bytes((expand(k // 2), expand(63 - k), expand(k)))
    indices = bytearray(640 * 480)
    for y in range(100, 300):
        for x in range(640):
            indices[640 * y + x] = 192 + x // 10
    picture = os.path.join(work, "own.png")
    picture_checks.write_indexed_png(picture, 640, 480, own, bytes(indices))

    checked = run(args.checker, picture)
    if checked.returncode != 0:
        failures.append(f"the checker refuses a picture with its own colours: {checked.stderr}")
    start, png, gif = (os.path.join(work, name) for name in ("start.png", "frame.png", "show.gif"))
    for frames, outputs in (("0", ["--png", start]), ("4", ["--png", png, "--gif", gif])):
        result = run(args.bbsad, "--headless", "--frames", frames, "--picture", picture, *outputs)
        if result.returncode != 0:
            failures.append(f"--picture with its own colours fails: {result.stderr}")
            continue
        if picture_checks.read_indexed_png(outputs[1])[2] != bytes(own):
            failures.append(f"the PNG after {frames} frames is not in the picture's colours")
        if "--gif" in outputs and picture_checks.gif_global_palette(gif) != bytes(own):
            failures.append("the GIF is not in the picture's colours")
    for offset in picture_checks.HIDDEN:
        indices[offset] = 0
    if picture_checks.read_indexed_png(start)[3] != bytes(indices):
        failures.append("the screen after start-up is not the picture's indices")

    # A palette whose fire entries are not the fire's: the hint names --from.
    foreign = bytearray(own)
    foreign[3 * 5:3 * 6] = b"\x00\x80\x00"
    wrong = os.path.join(work, "foreign.png")
    picture_checks.write_indexed_png(wrong, 640, 480, foreign, bytes(indices))
    for command in ([args.checker, wrong],
                    [args.bbsad, "--headless", "--frames", "1", "--picture", wrong]):
        result = run(*command)
        name = os.path.basename(command[0])
        if result.returncode != 1:
            failures.append(f"{name} takes a foreign palette (exit {result.returncode})")
        elif ("palette entry 5 is #008000, not the fire's #A20000" not in result.stderr
              or "bbsad-make-picture --from" not in result.stderr):
            failures.append(f"{name} refuses a foreign palette without saying why: {result.stderr}")

for failure in failures:
    print("FAIL:", failure, file=sys.stderr)
if not failures:
    print("picture colours: all checks passed")
sys.exit(1 if failures else 0)
