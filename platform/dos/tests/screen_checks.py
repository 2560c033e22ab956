"""What the emulator tests of BBSAD.EXE share: the disk our boot sector
starts it from, and the comparison of a screen with the headless host's.

Emulators widen 6-bit DAC levels in their own ways (QEMU as
(v << 2) | (v & 1) * 3, the headless host as (v << 2) | (v >> 4)): screens
are compared on the top six bits of each channel.
"""
import os
import subprocess
import sys
import tempfile

WIDTH, HEIGHT = 640, 480
PICTURE_END = 3 * 4 * 65536  # RGB bytes of the picture area, banks 0 to 3
LAST_FRAME = 20000  # the emulators do not pace the show: any frame may be on screen

_SIX_BITS = bytes(((v >> 2) << 2) | (v >> 6) for v in range(256))


def six_bit(rgb):
    """The top six bits of each channel, widened again as the headless host does."""
    return rgb.translate(_SIX_BITS)


def read_ppm(data, name):
    """Width, height and RGB bytes of an 8-bit binary PPM."""
    fields = []
    at = 0
    while len(fields) < 4:  # magic, width, height, maximum
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while end < len(data) and not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise RuntimeError(f"{name}: not an 8-bit binary PPM")
    return int(fields[1]), int(fields[2]), data[at + 1:]


def write_disk(boot, exe, disk):
    """The boot sector, the EXE after it, padded to whole sectors."""
    with open(disk, "wb") as f:
        for part in (boot, exe):
            with open(part, "rb") as source:
                f.write(source.read())
        f.write(bytes(-f.tell() % 512))


def headless_start_screen(bbsad, scratch):
    """The headless host's screen after start-up, 640x480 RGB."""
    png = os.path.join(scratch, "start.png")
    rgb = os.path.join(scratch, "start.rgb")
    subprocess.run([bbsad, "--headless", "--frames", "0", "--png", png], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["convert", png, "-depth", "8", f"rgb:{rgb}"], check=True)
    with open(rgb, "rb") as f:
        return f.read()


def picture_difference(shot, start):
    """None when the picture areas are equal, else where they differ."""
    if shot[:PICTURE_END] == start[:PICTURE_END]:
        return None
    first = next(i for i in range(PICTURE_END) if shot[i] != start[i]) // 3
    wrong = sum(1 for i in range(0, PICTURE_END, 3) if shot[i:i + 3] != start[i:i + 3])
    return (f"{wrong} pixels of the picture area differ, the first at row "
            f"{first // WIDTH}, column {first % WIDTH}")


def fire_problem(finder, shot, path):
    """None when the shot's fire is a frame of the headless sequence."""
    with open(path, "wb") as f:
        f.write(shot)
    found = subprocess.run([finder, path, str(LAST_FRAME)], capture_output=True, text=True)
    print(found.stdout.strip())
    return None if found.returncode == 0 else f"the fire is no headless frame: {found.stdout}"


def run_emulator_test(usage, check_cards, passed):
    """The emulator tests' driver: reads BOOT.BIN BBSAD.EXE BBSAD FINDER from
    the command line, writes the disk, takes the headless start screen, and
    reports the failures that check_cards(disk, start, finder, scratch)
    returns, or the line `passed`."""
    if len(sys.argv) != 5:
        sys.exit(usage)
    boot, exe, bbsad, finder = sys.argv[1:]
    with tempfile.TemporaryDirectory() as scratch:
        disk = os.path.join(scratch, "disk.img")
        write_disk(boot, exe, disk)
        start = headless_start_screen(bbsad, scratch)
        failures = check_cards(disk, start, finder, scratch)
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    if failures:
        sys.exit(1)
    print(passed)
