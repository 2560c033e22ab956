"""Reads 8-bit indexed PNG files and checks a picture against the form the
show needs: 640x480 indices, only the allowed colours, content only in the
title, emblem and banner rows, and the never-shown bytes of each bank 0."""

import struct
import zlib

WIDTH, HEIGHT = 640, 480
BANDS = {"title": (30, 194), "emblem": (196, 366), "banner": (379, 403)}
ALLOWED = {0, 7, 8} | set(range(194, 236))
BANK = 65536
HIDDEN = [(bank + 1) * BANK - 4 + k for bank in range(4) for k in range(4)]


class PngError(Exception):
    pass


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def read_indexed_png(path):
    """Returns (width, height, palette bytes, indices bytes) of an 8-bit
    indexed, non-interlaced PNG; raises PngError for anything else."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise PngError(f"{path}: not a PNG file")
    pos, header, palette, compressed = 8, None, None, b""
    while pos + 12 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if zlib.crc32(kind + body) != struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]:
            raise PngError(f"{path}: chunk {kind!r} is damaged")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            compressed += body
        pos += 12 + length
    if header is None or palette is None:
        raise PngError(f"{path}: no IHDR or PLTE chunk")
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 3, 0):
        raise PngError(f"{path}: not an 8-bit indexed, non-interlaced PNG")
    raw = zlib.decompress(compressed)
    rows, previous = [], bytearray(width)
    for y in range(height):
        start = y * (width + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + width])
        for x in range(width):
            a = line[x - 1] if x else 0
            b = previous[x]
            c = previous[x - 1] if x else 0
            line[x] = (line[x] + (0, a, b, (a + b) // 2, _paeth(a, b, c))[kind]) & 255
        rows.append(bytes(line))
        previous = line
    return width, height, palette, b"".join(rows)


def form_problems(width, height, indices):
    """What keeps the picture from fitting the form, as messages; empty if
    it fits."""
    if (width, height) != (WIDTH, HEIGHT):
        return [f"is {width}x{height}, not {WIDTH}x{HEIGHT}"]
    problems = []
    wrong = [(k, v) for k, v in enumerate(indices) if v not in ALLOWED]
    if wrong:
        k, v = wrong[0]
        problems.append(f"{len(wrong)} pixels use colours outside 0, 7, 8 and 194-235, "
                        f"the first index {v} at x {k % WIDTH}, y {k // WIDTH}")
    in_band = [any(top <= y <= bottom for top, bottom in BANDS.values()) for y in range(HEIGHT)]
    stray = [k for k, v in enumerate(indices) if v and not in_band[k // WIDTH]]
    if stray:
        problems.append(f"{len(stray)} pixels drawn outside the title, emblem and banner rows, "
                        f"the first at x {stray[0] % WIDTH}, y {stray[0] // WIDTH}")
    for name, (top, bottom) in BANDS.items():
        if not any(indices[top * WIDTH:(bottom + 1) * WIDTH]):
            problems.append(f"the {name} rows {top} to {bottom} are empty")
    for k in HIDDEN:
        if indices[k]:
            problems.append(f"the pixel at x {k % WIDTH}, y {k // WIDTH} never shows but is {indices[k]}")
    return problems


def write_png(path, width, height, pixels, palette=None, channels=1):
    """Writes an 8-bit PNG: indexed (channels 1, with palette as bytes of RGB
    triples), RGB (3) or RGBA (4); pixels row after row."""
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    colour_type = {1: 3, 3: 2, 4: 6}[channels]
    line = width * channels
    rows = b"".join(b"\0" + pixels[y * line:(y + 1) * line] for y in range(height))
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n"
                  + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0))
                  + (chunk(b"PLTE", bytes(palette)) if palette is not None else b"")
                  + chunk(b"IDAT", zlib.compress(bytes(rows)))
                  + chunk(b"IEND", b""))


def write_indexed_png(path, width, height, palette, indices):
    write_png(path, width, height, indices, palette)


def gif_global_palette(path):
    """The global colour table of a GIF file, as bytes of RGB triples."""
    data = open(path, "rb").read()
    if data[:6] not in (b"GIF87a", b"GIF89a") or not data[10] & 0x80:
        raise PngError(f"{path}: not a GIF with a global colour table")
    return data[13:13 + 3 * (2 << (data[10] & 7))]
