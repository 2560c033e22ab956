#!/usr/bin/env python3
"""bbsad-make-picture as a sysop runs it: the same description always gives
the same picture, that picture fits the show's form and is the committed
one, and a bad description gets a clear error naming the file and line, a
non-zero exit and no picture."""

import argparse
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import picture_checks  # noqa: E402

FONT_MISSING = "is not installed (Debian package"
SKIP = 77

GOOD = """[title]
Test Board
[left]
SysOp: Nobody
[right]
No Ratios
[banner]
Call Now
"""

# (what is wrong, description, words the error must contain)
BAD_DESCRIPTIONS = [
    ("unknown section", GOOD.replace("[right]", "[middle]"), ["ad.txt:5:", "unknown section [middle]"]),
    ("text before any section", "Hello\n" + GOOD, ["ad.txt:1:", "before the first section"]),
    ("two titles", GOOD.replace("Test Board", "Test Board\nOther Board"), ["ad.txt:3:", "[title] takes one line"]),
    ("section twice", GOOD + "[left]\nMore\n", ["ad.txt:9:", "[left] appears twice"]),
    ("no banner", GOOD.replace("[banner]\nCall Now\n", ""), ["ad.txt", "no [banner] line"]),
    ("block too long", GOOD.replace("SysOp: Nobody", "\n".join(f"line {n}" for n in range(9))),
     ["ad.txt:12:", "[left] has 9 lines; it holds 8"]),
    ("line too wide", GOOD.replace("No Ratios", "No Ratios, No Fees, No Waiting, No Limits"),
     ["ad.txt:6:", "[right] line is", "pixels wide"]),
    ("not UTF-8", GOOD.replace("Nobody", "Nob\xffdy"), ["ad.txt:4:", "not UTF-8"]),
    # Byte sequences that look like UTF-8 but are not: each would make cairo
    # drop the whole line, or a NUL cut it short.
    ("overlong slash", GOOD.replace("Nobody", "Nob\xe0\x80\xafdy"), ["ad.txt:4:", "not UTF-8", "byte 11"]),
    ("surrogate", GOOD.replace("Nobody", "\xed\xa0\x80"), ["ad.txt:4:", "not UTF-8"]),
    ("beyond U+10FFFF", GOOD.replace("No Ratios", "\xf4\x90\x80\x80"), ["ad.txt:6:", "not UTF-8"]),
    ("NUL", GOOD.replace("Call Now", "Call\0Now"), ["ad.txt:8:", "a NUL character"]),
    # What no font of the ad can draw is named, never drawn as a box.
    ("emoji in the title", GOOD.replace("Test Board", "Test \U0001F600"), ["ad.txt:2:", "U+1F600"]),
    ("CJK in a block", GOOD.replace("Nobody", "\u4e2d\u6587"), ["ad.txt:4:", "U+4E2D"]),
    ("a tab inside a line", GOOD.replace("Call Now", "Call\tNow"), ["ad.txt:8:", "U+0009"]),
    ("a control character", GOOD.replace("No Ratios", "No\x07Ratios"), ["ad.txt:6:", "U+0007"]),
    ("a title too long to read", GOOD.replace("Test Board", "Board " * 40),
     ["ad.txt:2:", "title is too long to read", "capitals would be"]),
    ("a banner too long to read", GOOD.replace("Call Now", "Call Now " * 20),
     ["ad.txt:8:", "banner is too long to read"]),
]

# The BBS scene's characters come out as their glyphs in every element.
CP437_TITLE = "\u2591\u2592\u2593 The Ossuary \u2593\u2592\u2591 \u263a"


def run(generator, description_path, output_path):
    return subprocess.run([generator, description_path, output_path], capture_output=True, text=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--generator", required=True)
    parser.add_argument("--description", required=True)
    parser.add_argument("--picture", required=True, help="the committed picture")
    args = parser.parse_args()
    failures = []

    with tempfile.TemporaryDirectory() as work:
        first, second = os.path.join(work, "first.png"), os.path.join(work, "second.png")
        made = run(args.generator, args.description, first)
        if made.returncode != 0 and FONT_MISSING in made.stderr:
            print(f"SKIPPED: {made.stderr.strip()}; install scripts/packages/picture.txt", file=sys.stderr)
            return SKIP
        if made.returncode != 0 or run(args.generator, args.description, second).returncode != 0:
            print(f"FAIL: the generator failed: {made.stderr}", file=sys.stderr)
            return 1
        if open(first, "rb").read() != open(second, "rb").read():
            failures.append("two runs on the same description wrote different files")
        width, height, palette, indices = picture_checks.read_indexed_png(first)
        failures += [f"the picture made {p}" for p in picture_checks.form_problems(width, height, indices)]
        committed = picture_checks.read_indexed_png(args.picture)
        if palette != committed[2]:
            failures.append("the palette differs from the committed picture's")
        differing = sum(a != b for a, b in zip(indices, committed[3]))
        if differing:
            failures.append(f"{args.picture} is not what {args.description} makes: {differing} pixels "
                            "differ; run the generator again and commit the picture")

        # Written on DOS or with extra blank lines around a block, the same
        # description draws the same picture.
        pictures = []
        for text in (GOOD, GOOD.replace("\n", "\r\n"), GOOD.replace("[left]\n", "[left]\n\n\n"),
                     "\ufeff" + GOOD, GOOD.replace("\n", "\r")):
            path, output = os.path.join(work, "same.txt"), os.path.join(work, "same.png")
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write(text)
            result = run(args.generator, path, output)
            pictures.append(picture_checks.read_indexed_png(output)[3] if result.returncode == 0 else None)
        if None in pictures or pictures.count(pictures[0]) != len(pictures):
            failures.append("a BOM, CRLF or CR line ends or blank lines around a block change the picture")

        # A title of light shade and one of dark shade: drawn as shades, the
        # dark one has far more ink; as missing-glyph boxes both would match.
        inks = {}
        for name, title in (("cp437", CP437_TITLE), ("light", "\u2591" * 6), ("dark", "\u2593" * 6)):
            path, output = os.path.join(work, "cp437.txt"), os.path.join(work, name + ".png")
            text = GOOD.replace("Test Board", title).replace("Nobody", "\u2554\u2550\u2557 \u0416\u03a9 \u263a")
            with open(path, "w", encoding="utf-8") as f:
                f.write(text.replace("Call Now", "\u2500 \u0417\u0432\u043e\u043d\u0438 \u03a9 \u2500"))
            result = run(args.generator, path, output)
            if result.returncode != 0:
                failures.append(f"the {name} title is refused: {result.stderr.strip()}")
                continue
            title_rows = picture_checks.read_indexed_png(output)[3][640 * 30:640 * 140]
            inks[name] = sum(1 for index in title_rows if index)
        if len(inks) == 3 and not inks["dark"] > 1.5 * inks["light"]:
            failures.append(f"light and dark shades draw alike in the title: {inks}")

        for what, text, words in BAD_DESCRIPTIONS:
            path, output = os.path.join(work, "ad.txt"), os.path.join(work, "bad.png")
            with open(path, "wb") as f:
                f.write(text.encode("latin-1") if max(text) < "\u0100" else text.encode("utf-8"))
            result = run(args.generator, path, output)
            if result.returncode != 1 or not all(w in result.stderr for w in words):
                failures.append(f"{what}: exit {result.returncode}, said {result.stderr.strip()!r}")
            if os.path.exists(output):
                failures.append(f"{what}: a picture was written anyway")
        missing = run(args.generator, os.path.join(work, "none.txt"), os.path.join(work, "x.png"))
        if missing.returncode != 1 or "cannot read" not in missing.stderr:
            failures.append(f"a missing description: exit {missing.returncode}, said {missing.stderr.strip()!r}")
        unwritable = run(args.generator, args.description, os.path.join(work, "no", "such", "dir.png"))
        if unwritable.returncode != 1 or "cannot write" not in unwritable.stderr:
            failures.append(f"an unwritable output: exit {unwritable.returncode}")
        usage = subprocess.run([args.generator], capture_output=True, text=True)
        if usage.returncode != 2 or "Usage:" not in usage.stderr:
            failures.append(f"no arguments: exit {usage.returncode}")

    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
