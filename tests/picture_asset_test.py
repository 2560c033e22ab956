#!/usr/bin/env python3
"""The committed picture fits the form the show needs, and its palette is
the show's colour table as the screen shows it (taken from the headless
host's own capture of the start-up screen)."""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import picture_checks  # noqa: E402


def with_pixel(indices, x, y, value):
    k = y * picture_checks.WIDTH + x
    return indices[:k] + bytes([value]) + indices[k + 1:]


def checks_that_miss_faults(indices):
    """The checks themselves: each fault put into the picture is found."""
    banner_top, banner_bottom = picture_checks.BANDS["banner"]
    width = picture_checks.WIDTH
    faults = {
        "a grey the picture may not use": with_pixel(indices, 300, 100, 236),
        "a pixel between title and emblem": with_pixel(indices, 10, 195, 8),
        "a pixel in the fire's rows": with_pixel(indices, 639, 479, 194),
        "a never-shown pixel": with_pixel(indices, 252, 102, 215),
        "an empty banner": indices[:banner_top * width] + bytes((banner_bottom + 1 - banner_top) * width)
        + indices[(banner_bottom + 1) * width:],
    }
    return [f"the checks miss {fault}" for fault, picture in faults.items()
            if not picture_checks.form_problems(640, 480, picture)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--picture", required=True)
    parser.add_argument("--bbsad", required=True)
    args = parser.parse_args()

    width, height, palette, indices = picture_checks.read_indexed_png(args.picture)
    problems = picture_checks.form_problems(width, height, indices)
    with tempfile.TemporaryDirectory() as work:
        capture = os.path.join(work, "start.png")
        subprocess.run([args.bbsad, "--headless", "--frames", "0", "--png", capture],
                       check=True, stdout=subprocess.DEVNULL)
        screen_palette = picture_checks.read_indexed_png(capture)[2]
    if palette != screen_palette:
        problems.append("its palette is not the show's colour table")
    problems += checks_that_miss_faults(indices)
    for problem in problems:
        print(f"FAIL: {args.picture} {problem}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
