#!/usr/bin/env python3
"""bbsad --headless --ans: the screen of frame N as a BBS client shows it, checked with
Debian's ansilove (which reads SAUCE): the PNG has the size SAUCE gives (8x16 pixels a
cell), and every cell whose colours a terminal emulator (pyte) reads from the same
bytes shows those colours in ansilove's rendering. Also the SAUCE record's fields, the
file to standard output, and a name that cannot be written."""
import argparse
import os
import subprocess
import sys
import tempfile

import pyte

VGA = {  # the 16 colours of a VGA text screen, by pyte's names; bold is bright
    "black": ((0, 0, 0), (85, 85, 85)),
    "red": ((170, 0, 0), (255, 85, 85)),
    "green": ((0, 170, 0), (85, 255, 85)),
    "brown": ((170, 85, 0), (255, 255, 85)),
    "blue": ((0, 0, 170), (85, 85, 255)),
    "magenta": ((170, 0, 170), (255, 85, 255)),
    "cyan": ((0, 170, 170), (85, 255, 255)),
    "white": ((170, 170, 170), (255, 255, 255)),
}
failures = []


def fail(message):
    failures.append(message)
    print("FAIL:", message, file=sys.stderr)


def rgb_of(png):
    size = subprocess.run(["identify", "-format", "%w %h", png], check=True,
                          stdout=subprocess.PIPE, text=True).stdout.split()
    data = subprocess.run(["convert", png, "-depth", "8", "rgb:-"], check=True,
                          stdout=subprocess.PIPE).stdout
    return int(size[0]), int(size[1]), data


def check_screen(bbsad, work, frames, size, extra=(), name="screen"):
    columns, lines = (int(n) for n in size.split("x"))
    ans = os.path.join(work, f"{name}-{size}.ans")
    args = [bbsad, "--headless", "--frames", str(frames), "--ans", ans, *extra]
    if size != "80x25":
        args += ["--ans-size", size]
    subprocess.run(args, check=True, stdout=subprocess.DEVNULL)
    data = open(ans, "rb").read()
    content, sauce = data[:-129], data[-128:]
    if data[-129] != 0x1A or not sauce.startswith(b"SAUCE00"):
        fail(f"{size}: no end-of-file mark and SAUCE record at the end")
        return None
    if int.from_bytes(sauce[90:94], "little") != len(content):
        fail(f"{size}: SAUCE FileSize {int.from_bytes(sauce[90:94], 'little')}, "
             f"content {len(content)}")
    fields = (sauce[94], sauce[95], int.from_bytes(sauce[96:98], "little"),
              int.from_bytes(sauce[98:100], "little"), sauce[105] & 1, sauce[106:128])
    if fields != (1, 1, columns, lines, 0, b"IBM VGA" + bytes(15)):
        fail(f"{size}: SAUCE DataType, FileType, TInfo1, TInfo2, iCE, TInfoS are {fields}")
    if any(byte >= 0x80 and byte not in b"\xb0\xb1\xb2\xdb\xdc\xdd\xde\xdf" for byte in content):
        fail(f"{size}: a byte that is not one of CP437's blocks")

    png = os.path.join(work, f"{name}-{size}.png")
    subprocess.run(["ansilove", "-S", "-o", png, ans], check=True, stdout=subprocess.DEVNULL)
    width, height, pixels = rgb_of(png)
    if (width, height) != (8 * columns, 16 * lines):
        fail(f"{size}: ansilove drew {width}x{height}, not {8 * columns}x{16 * lines}")
        return sauce

    screen = pyte.Screen(columns, lines)
    pyte.Stream(screen).feed(content.decode("cp437"))

    def pixel(x, y):
        return tuple(pixels[3 * (y * width + x):3 * (y * width + x) + 3])

    def colour(name, bright):
        return VGA["white" if name == "default" else name][1 if bright else 0]

    checked = wrong = 0
    for line in range(lines):
        for column in range(columns):
            cell = screen.buffer[line][column]
            fg = colour(cell.fg, cell.bold)
            bg = colour("black" if cell.bg == "default" else cell.bg, False)
            top, bottom = {" ": (bg, bg), "\u2588": (fg, fg), "\u2580": (fg, bg),
                           "\u2584": (bg, fg)}.get(cell.data, (None, None))
            if top is None:
                continue
            x = 8 * column + 4
            checked += 1
            if pixel(x, 16 * line + 4) != top or pixel(x, 16 * line + 12) != bottom:
                wrong += 1
                if wrong <= 3:
                    fail(f"{size}: line {line + 1}, column {column + 1} ({cell.data!r}) shows "
                         f"{pixel(x, 16 * line + 4)} over {pixel(x, 16 * line + 12)}, "
                         f"meant {top} over {bottom}")
    fire = {pixel(x, height - 8) for x in range(4, width, 8)}
    if not fire & {VGA["red"][0], VGA["red"][1], VGA["brown"][1]}:
        fail(f"{size}: no fire colours on the last line: {sorted(fire)}")
    print(f"{size}: ansilove shows {checked - wrong} of {checked} cells as meant")
    return sauce


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bbsad", required=True)
    parser.add_argument("--readme-picture",
                        help="README's picture of the ansi kind, which must be ansilove's "
                             "rendering of --frames 600 --ans now")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        sauce = check_screen(args.bbsad, work, 600, "80x25")
        if sauce is not None and sauce[7:42].rstrip(b" ") != b"The Ossuary":
            fail(f"the built-in ad's SAUCE title is {sauce[7:42]!r}")
        if args.readme_picture:
            committed = rgb_of(args.readme_picture)
            if committed != rgb_of(os.path.join(work, "screen-80x25.png")):
                fail(f"{args.readme_picture} is not what ansilove renders of "
                     "bbsad --headless --frames 600 --ans now")
        check_screen(args.bbsad, work, 450, "100x30")
        check_screen(args.bbsad, work, 300, "160x50")
        # A picture of one's own: the file's name titles it.
        picture = os.path.join(work, "my-board.png")
        subprocess.run([args.bbsad, "--headless", "--frames", "0", "--png", picture],
                       check=True, stdout=subprocess.DEVNULL)
        sauce = check_screen(args.bbsad, work, 30, "80x25", ["--picture", picture], "own")
        if sauce is not None and sauce[7:42].rstrip(b" ") != b"my-board":
            fail(f"a picture's SAUCE title is {sauce[7:42]!r}")

        # To standard output, the same bytes; the SHA-256 line goes to standard error.
        piped = subprocess.run([args.bbsad, "--headless", "--frames", "600", "--ans", "-"],
                               check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        if piped.stdout != open(os.path.join(work, "screen-80x25.ans"), "rb").read():
            fail("--ans - wrote other bytes than --ans FILE")
        if b"frame 600" not in piped.stderr:
            fail(f"--ans -: the SHA-256 line is not on standard error: {piped.stderr!r}")
        # A name that cannot be written: a clear error and exit 1, nothing left behind.
        bad = subprocess.run([args.bbsad, "--headless", "--frames", "5", "--ans",
                              os.path.join(work, "no-such-folder", "x.ans")],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        if bad.returncode != 1 or "no-such-folder" not in bad.stderr:
            fail(f"an unwritable --ans: exit {bad.returncode}, said {bad.stderr!r}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
