#!/usr/bin/env python3
"""bbsad-make-picture --from turns any artwork into a checked picture in up
to 64 colours of its own: RGB and RGBA PNG, JPEG, GIF, BMP and a foreign
indexed PNG, fitted above the fire or cropped to fill it, with or without
dithering; the headless host then shows it in those colours. Artwork that
would take the machine's memory, or is in another format, is refused
before it is decoded."""

import argparse
import base64
import os
import struct
import subprocess
import sys
import tempfile
import zlib

import picture_checks

parser = argparse.ArgumentParser()
parser.add_argument("--generator", required=True)
parser.add_argument("--checker", required=True)
parser.add_argument("--bbsad", required=True)
args = parser.parse_args()
failures = []
WIDTH, AREA = 640, 409


def run(*command):
    return subprocess.run(command, capture_output=True, text=True)


def artwork(width, height):
    """Green on the left, purple on the right, a grey ramp running down."""
    pixels = bytearray()
    for y in range(height):
        grey = 255 * y // (height - 1)
        for x in range(width):
            if x < width // 3:
                pixels += bytes((20, 200, 40))
            elif x < 2 * width // 3:
                pixels += bytes((150, 30, 170))
            else:
                pixels += bytes((grey, grey, grey))
    return pixels


def colour_at(picture, x, y):
    _, _, palette, indices = picture
    index = indices[WIDTH * y + x]
    return tuple(palette[3 * index:3 * index + 3])


def near(colour, wanted, tolerance=12):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


def convert(work, name, source, *options):
    """Makes `name` with the generator; returns the picture read back, or None."""
    out = os.path.join(work, name + ".png")
    made = run(args.generator, "--from", source, *options, out)
    if made.returncode != 0:
        failures.append(f"{name}: the generator fails: {made.stderr.strip()}")
        return None
    checked = run(args.checker, out)
    if checked.returncode != 0 or "(0 warnings)" not in checked.stdout:
        failures.append(f"{name}: not a clean picture: {checked.stderr.strip()} {checked.stdout}")
        return None
    picture = picture_checks.read_indexed_png(out)
    if not any(index >= 192 for index in picture[3]):
        failures.append(f"{name}: uses none of its own colours")
    shot = os.path.join(work, name + "-shown.png")
    shown = run(args.bbsad, "--headless", "--frames", "0", "--picture", out, "--png", shot)
    if shown.returncode != 0 or picture_checks.read_indexed_png(shot)[2] != picture[2]:
        failures.append(f"{name}: the headless host does not show its colours")
    return picture


def run_measured(*command):
    """Runs command; returns its exit status, standard error and peak memory in MiB."""
    with tempfile.TemporaryFile() as errors:
        child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=errors)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        errors.seek(0)
        return child.returncode, errors.read().decode(errors="replace"), usage.ru_maxrss / 1024


def png_chunk(kind, data):
    return (struct.pack(">I", len(data)) + kind + data +
            struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def black_png(path, width, height):
    """A whole, valid RGB PNG of black, however large, in a few deflate
    blocks repeated: a 20000x20000 one is about 1.1 MB."""
    row = 1 + 3 * width
    deflate = zlib.compressobj(9, zlib.DEFLATED, -15)
    block = deflate.compress(bytes(row * 64)) + deflate.flush(zlib.Z_FULL_FLUSH)
    tail = deflate.compress(bytes(row * (height % 64))) + deflate.flush()
    adler = (row * height % 65521) << 16 | 1  # of nothing but zero bytes
    data = b"\x78\xda" + block * (height // 64) + tail + struct.pack(">I", adler)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" +
                  png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                  png_chunk(b"IDAT", data) + png_chunk(b"IEND", b""))


def with_orientation(path, orientation):
    """The JPEG with an Exif note to turn it (6: a quarter turn clockwise)."""
    jpeg = open(path, "rb").read()
    tiff = (b"II*\x00" + struct.pack("<IH", 8, 1) + struct.pack("<HHII", 0x0112, 3, 1, orientation)
            + struct.pack("<I", 0))
    app1 = b"Exif\x00\x00" + tiff
    with open(path, "wb") as out:
        out.write(jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + jpeg[2:])


def untrusted_artwork(work):
    """Artwork is outside input: only the four formats, told by content,
    and nothing that would take the machine's memory, refused before it is
    decoded; a camera's large JPEG is decoded at a reduced size."""
    bomb = os.path.join(work, "bomb.png")
    black_png(bomb, 20000, 20000)
    square = os.path.join(work, "square.png")  # within the sides, not the memory
    black_png(square, 16000, 16000)
    svg = os.path.join(work, "drawing.png")
    with open(svg, "w") as out:
        out.write('<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64"/>')
    # A 6x4 GIF with a frame reaching 49833x11969 pixels, and a BMP whose pixels
    # would start 3.9 GB in: GdkPixbuf would take that memory before it
    # looked further (both found by the fuzz target).
    frames = os.path.join(work, "frames.gif")
    with open(frames, "wb") as out:
        out.write(base64.b64decode(
            "R0lGODlhBgAEAPEAAP8AAKoAVVUAqgAA/////////////////////wQAAAIHAFVVAKoAAP8h+QQAAAAAACwAAIQf"
            "qcI9DwsAOw=="))
    far = os.path.join(work, "far.bmp")
    with open(far, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", 70, 0, 0, 0xE8E80036) +
                  struct.pack("<IiiHHII", 40, 4, 4, 1, 24, 0, 16) + bytes(16 + 16))
    huge = os.path.join(work, "huge.png")
    with open(huge, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.truncate(65 << 20)
    progressive = os.path.join(work, "progressive.jpg")
    photo = os.path.join(work, "photo.jpg")
    turned = os.path.join(work, "turned.jpg")
    for command in (
            ["convert", "-size", "2900x2900", "xc:orange", "-interlace", "Plane",
             "-sampling-factor", "1x1", "-quality", "70", progressive],
            ["convert", "-size", "8000x6000", "xc:rgb(250,120,0)", "-quality", "70", photo],
            ["convert", "-size", "1500x1500", "xc:rgb(20,200,40)", "-size", "1500x1500",
             "xc:rgb(150,30,170)", "+append", "-quality", "90", turned]):
        made = run(*command)
        if made.returncode != 0:
            failures.append(f"cannot make {command[-1]}: {made.stderr}")
            return
    with_orientation(turned, 6)
    out = os.path.join(work, "untrusted.png")
    for source, wanted in (
            (bomb, "20000x20000 pixels: artwork may be at most 16384 pixels a side"),
            (square, "16000x16000 pixels (256.0 megapixels), which would take 977 MiB"),
            (progressive, "2900x2900 pixels (8.4 megapixels), which would take 72 MiB"),
            (svg, "not a PNG, JPEG, GIF or BMP image"),
            (frames, "has frames of up to 49833x11969 pixels"),
            (far, "puts the pixels at byte 3907518518, past the file's end"),
            (huge, "is larger than 64 MiB")):
        status, errors, peak = run_measured(args.generator, "--from", source, out)
        name = os.path.basename(source)
        if status != 1 or wanted not in errors:
            failures.append(f"{name}: exit {status}, {errors.strip()}")
        if peak > 100:
            failures.append(f"{name}: refusing it took {peak:.0f} MiB")
        if os.path.exists(out):
            failures.append(f"{name}: a picture was written")
            os.remove(out)
    # 48 megapixels of sequential JPEG: decoded at an eighth of its size.
    status, errors, peak = run_measured(args.generator, "--from", photo, out)
    if status != 0 or peak > 100:
        failures.append(f"a 48-megapixel photo: exit {status} in {peak:.0f} MiB, {errors.strip()}")
    elif not near(colour_at(picture_checks.read_indexed_png(out), 320, 200), (250, 120, 0), 16):
        failures.append("a 48-megapixel photo shows in other colours")
    # Decoded at a reduced size, a JPEG stored on its side is still turned:
    # green above purple.
    picture = convert(work, "turned", turned)
    if picture and not (near(colour_at(picture, 320, 100), (20, 200, 40), 16)
                        and near(colour_at(picture, 320, 300), (150, 30, 170), 16)):
        failures.append("a turned JPEG shows unturned: "
                        f"{colour_at(picture, 320, 100)} above {colour_at(picture, 320, 300)}")


with tempfile.TemporaryDirectory() as work:
    untrusted_artwork(work)
    source = os.path.join(work, "wide.png")  # 2:1, so 640x320 with bars above and below
    picture_checks.write_png(source, 800, 400, artwork(800, 400), channels=3)
    for kind in ("jpg", "gif", "bmp"):
        made = run("convert", source, os.path.join(work, "wide." + kind))
        if made.returncode != 0:
            failures.append(f"cannot make the {kind} fixture: {made.stderr}")

    # Told by content, not by name: a JPEG called .png is a JPEG.
    os.rename(os.path.join(work, "wide.jpg"), os.path.join(work, "wide-jpeg.png"))
    for name in ("wide.png", "wide-jpeg.png", "wide.gif", "wide.bmp"):
        picture = convert(work, name, os.path.join(work, name))
        if picture is None:
            continue
        # Fitted: 640x320 from row 44; black bars above, below, and from row 409 on.
        for y in (0, 43, 364, 408, 409, 479):
            if any(picture[3][WIDTH * y:WIDTH * (y + 1)]):
                failures.append(f"{name}: row {y} is not black")
        if not near(colour_at(picture, 100, 200), (20, 200, 40), 16 if "gif" not in name else 24):
            failures.append(f"{name}: green shows as {colour_at(picture, 100, 200)}")
        if not near(colour_at(picture, 320, 200), (150, 30, 170), 16):
            failures.append(f"{name}: purple shows as {colour_at(picture, 320, 200)}")

    # Filled: the 2:1 artwork covers the area, its sides cropped.
    filled = convert(work, "filled", source, "--fill")
    if filled and (not all(filled[3][:WIDTH * AREA][k] for k in range(0, WIDTH * AREA, 997))
                   or not near(colour_at(filled, 5, 5), (20, 200, 40), 16)):
        failures.append("--fill leaves black in the area or keeps the wrong part")

    # A smooth ramp: without dithering each row is a few runs of one colour,
    # with it the neighbours mix.
    ramp = os.path.join(work, "ramp.png")
    picture_checks.write_png(ramp, 640, 409, bytes(
        value for y in range(409) for x in range(640)
        for value in (x * 255 // 639, 128, 255 - x * 255 // 639)), channels=3)
    changes = {}
    for name, options in (("plain", ()), ("dithered", ("--dither",))):
        picture = convert(work, name, ramp, *options)
        if picture:
            row = picture[3][WIDTH * 200:WIDTH * 201]
            changes[name] = sum(a != b for a, b in zip(row, row[1:]))
    if len(changes) == 2 and not (changes["plain"] < 80 and changes["dithered"] > 3 * changes["plain"]):
        failures.append(f"--dither changes the ramp's colour {changes} times along a row")

    # Transparent parts lie on black.
    clear = os.path.join(work, "clear.png")
    picture_checks.write_png(clear, 64, 41, bytes(
        v for y in range(41) for x in range(64)
        for v in ((250, 120, 0, 255) if x < 32 else (250, 120, 0, 0))), channels=4)
    picture = convert(work, "clear", clear)
    if picture and (colour_at(picture, 600, 200) != (0, 0, 0)
                    or not near(colour_at(picture, 100, 200), (250, 120, 0), 16)):
        failures.append("a transparent part does not come out black beside an opaque orange")

    # A picture in a palette of its own (blue to pink in entries 0..255):
    # refused as it is, converted by --from into its own colours.
    foreign = os.path.join(work, "foreign.png")
    palette = bytes(v for i in range(256) for v in (i, 40, 255 - i))
    picture_checks.write_png(foreign, 640, 480, bytes(
        (x * 256 // 640) if y < 400 else 0 for y in range(480) for x in range(640)), palette)
    if run(args.checker, foreign).returncode != 1:
        failures.append("the checker takes a foreign palette")
    picture = convert(work, "foreign", foreign)  # 545x409 from column 47
    if picture and not near(colour_at(picture, 320, 200), (128, 40, 127), 16):
        failures.append(f"the foreign picture's middle shows as {colour_at(picture, 320, 200)}")

    for wanted, command in (
            ((1, "cannot read"), [args.generator, "--from", os.path.join(work, "none.png"), "x.png"]),
            ((1, "cannot read"), [args.generator, "--from", args.generator, "x.png"]),
            ((2, "--fill and --dither go with --from"), [args.generator, "--fill", "a", "b"]),
            ((2, "exactly one OUTPUT.png"), [args.generator, "--from", source]),
            ((2, "--from needs"), [args.generator, "--from"])):
        result = run(*command)
        if result.returncode != wanted[0] or wanted[1] not in result.stderr:
            failures.append(f"{command[1:]}: exit {result.returncode}, {result.stderr.strip()}")

for failure in failures:
    print("FAIL:", failure, file=sys.stderr)
if not failures:
    print("importing artwork: all checks passed")
sys.exit(1 if failures else 0)
