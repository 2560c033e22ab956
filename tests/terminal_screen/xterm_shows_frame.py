"""Whether an X screenshot of xterm shows a headless frame exactly.

xterm keeps sixel colour registers as percentages and shows
floor(p * 65535 / 100) >> 8 for p per cent, so the headless frame's levels
are compared through that reading. The image may start up to two pixels in
from the screenshot's corner (the window's border).
Usage: xterm_shows_frame.py SHOT.png EXPECTED.png LABEL
"""
import subprocess
import sys


def rgb(name):
    return subprocess.run(["convert", name, "-depth", "8", "rgb:-"], check=True,
                          stdout=subprocess.PIPE).stdout


def shown(level):
    """What xterm shows for the percentage nearest to a level."""
    percent = min(range(101), key=lambda p: abs(((p * 65535 // 100) >> 8) - level))
    return (percent * 65535 // 100) >> 8


def main():
    shot_name, expected_name, label = sys.argv[1:4]
    shot, expected = rgb(shot_name), rgb(expected_name)
    width = len(shot) // 3 // 640
    want = expected.translate(bytes(shown(level) for level in range(256)))

    def placed(dx, dy):
        return b"".join(shot[3 * ((y + dy) * width + dx):3 * ((y + dy) * width + dx + 640)]
                        for y in range(480))

    for dx, dy in ((x, y) for y in range(3) for x in range(3)):
        if placed(dx, dy) == want:
            print(f"{label}: xterm shows the headless frame exactly, at offset {dx},{dy}")
            return 0
    # Say where the likeliest placement, inside a one-pixel border, differs.
    got = placed(1, 1)
    bad = [i // 3 for i in range(0, len(want), 3) if got[i:i + 3] != want[i:i + 3]]
    print(f"FAIL: {label}: {len(bad)} pixels differ; first at row {bad[0] // 640}, "
          f"column {bad[0] % 640}" if bad else f"FAIL: {label}: no placement matched",
          file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
