#!/usr/bin/env python3
"""BBSAD.EXE on QEMU's video BIOSes, started by our boot sector instead of DOS.

usage: qemu_test.py BOOT.BIN BBSAD.EXE BBSAD FIRE_FRAME_FINDER

For each card (QEMU's standard VGA, whose window moves in 64 KiB steps, and
its Cirrus Logic card, in 16 KiB steps):
- the first screen that shows the picture equals the headless host's screen
  after start-up, pixel for pixel, and its fire is a frame of the headless
  sequence (QEMU does not pace the show: any frame may be on screen);
- Esc, held 150 ms, ends the program with return code 0 and nothing printed.
Without a video BIOS the program says that mode 101h is not available and
returns 1.

QEMU widens 6-bit DAC levels as (v << 2) | (v & 1) * 3, the headless host as
(v << 2) | (v >> 4): screens are compared on the top six bits of each channel.
"""
import json
import os
import socket
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 640, 480
PICTURE_END = 3 * 4 * 65536  # RGB bytes of the picture area, banks 0 to 3
CARDS = [("std", ["-vga", "std"]), ("cirrus", ["-vga", "cirrus"])]
LAST_FRAME = 20000


class Qmp:
    """QEMU's machine protocol on a Unix socket: one command at a time."""

    def __init__(self, path, qemu):
        deadline = time.monotonic() + 20
        while True:
            try:
                self.sock = socket.socket(socket.AF_UNIX)
                self.sock.connect(path)
                break
            except OSError:
                self.sock.close()
                if qemu.poll() is not None or time.monotonic() > deadline:
                    raise RuntimeError("QEMU's QMP socket never opened")
                time.sleep(0.1)
        self.stream = self.sock.makefile("rw")
        self.receive()  # the greeting
        self.command("qmp_capabilities")

    def receive(self):
        line = self.stream.readline()
        if not line:
            raise RuntimeError("QEMU closed the QMP socket")
        return json.loads(line)

    def command(self, name, **arguments):
        self.stream.write(json.dumps({"execute": name, "arguments": arguments}) + "\n")
        self.stream.flush()
        while True:
            reply = self.receive()
            if "return" in reply:
                return reply["return"]
            if "error" in reply:
                raise RuntimeError(f"QMP {name}: {reply['error']}")

    def close(self):
        self.sock.close()


def six_bit(rgb):
    """The top six bits of each channel, widened again as the headless host does."""
    table = bytes(((v >> 2) << 2) | (v >> 6) for v in range(256))
    return rgb.translate(table)


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    at = 0
    while len(fields) < 4:  # magic, width, height, maximum
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b"#":
            at = data.index(b"\n", at)
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    if fields[0] != b"P6" or fields[3] != b"255":
        raise RuntimeError(f"{path}: not an 8-bit binary PPM")
    return int(fields[1]), int(fields[2]), data[at + 1:]


def headless_rgb(bbsad, scratch):
    png = os.path.join(scratch, "start.png")
    rgb = os.path.join(scratch, "start.rgb")
    subprocess.run([bbsad, "--headless", "--frames", "0", "--png", png], check=True,
                   stdout=subprocess.DEVNULL)
    subprocess.run(["convert", png, "-depth", "8", f"rgb:{rgb}"], check=True)
    with open(rgb, "rb") as f:
        return f.read()


def start_qemu(disk, scratch, video):
    debug = os.path.join(scratch, "debug.txt")
    qmp = os.path.join(scratch, "qmp.sock")
    for path in (debug, qmp):
        if os.path.exists(path):
            os.remove(path)
    qemu = subprocess.Popen(
        ["qemu-system-i386", "-display", "none", *video, "-m", "16", "-nic", "none",
         "-no-reboot", "-drive", f"file={disk},format=raw,if=ide",
         "-debugcon", f"file:{debug}",
         "-device", "isa-debug-exit,iobase=0xf4,iosize=0x01",
         "-qmp", f"unix:{qmp},server=on,wait=off"],
        stdin=subprocess.DEVNULL)
    return qemu, debug, qmp


def printed(debug):
    with open(debug, "rb") as f:
        return f.read().decode("ascii", "replace")


def wait_for_picture(qemu, qmp, scratch, start, seconds=60):
    """The first screendump whose picture area is the headless start-up screen."""
    dump = os.path.join(scratch, "screen.ppm")
    deadline = time.monotonic() + seconds
    last = "no screen"
    while time.monotonic() < deadline and qemu.poll() is None:
        qmp.command("screendump", filename=dump)
        width, height, pixels = read_ppm(dump)
        if (width, height) != (WIDTH, HEIGHT):
            last = f"a {width}x{height} screen"
        else:
            shot = six_bit(pixels)
            if shot[:PICTURE_END] == start[:PICTURE_END]:
                return shot, None
            first = next(i for i in range(PICTURE_END) if shot[i] != start[i]) // 3
            wrong = sum(1 for i in range(0, PICTURE_END, 3) if shot[i:i + 3] != start[i:i + 3])
            last = (f"{wrong} pixels of the picture area differ, the first at row "
                    f"{first // WIDTH}, column {first % WIDTH}")
        time.sleep(0.25)
    if qemu.poll() is not None:
        return None, f"QEMU ended (status {qemu.returncode}) before the picture showed"
    return None, f"no picture after {seconds} s: {last}"


def run_card(name, video, disk, start, finder, scratch):
    failures = []
    qemu, debug, qmp_path = start_qemu(disk, scratch, video)
    try:
        qmp = Qmp(qmp_path, qemu)
        shot, problem = wait_for_picture(qemu, qmp, scratch, start)
        if problem:
            failures.append(problem)
        else:
            rgb = os.path.join(scratch, f"{name}.rgb")
            with open(rgb, "wb") as f:
                f.write(shot)
            found = subprocess.run([finder, rgb, str(LAST_FRAME)], capture_output=True, text=True)
            print(f"{name}: {found.stdout.strip()}")
            if found.returncode != 0:
                failures.append(f"the fire is no headless frame: {found.stdout.strip()}")
        if qemu.poll() is None:
            qmp.command("send-key", keys=[{"type": "qcode", "data": "esc"}], **{"hold-time": 150})
        try:
            status = qemu.wait(timeout=30)
        except subprocess.TimeoutExpired:
            failures.append("QEMU still ran 30 s after Esc")
            status = None
        if status is not None and status != 1:
            failures.append(f"QEMU's exit status {status}, not 1 (return code 0)")
        if printed(debug):
            failures.append(f"the program printed {printed(debug)!r}")
    finally:
        if qemu.poll() is None:
            qemu.kill()
            qemu.wait()
    return [f"{name}: {failure}" for failure in failures]


def run_without_vbe(disk, scratch):
    qemu, debug, _ = start_qemu(disk, scratch, ["-vga", "none"])
    try:
        status = qemu.wait(timeout=30)
    except subprocess.TimeoutExpired:
        qemu.kill()
        qemu.wait()
        return ["without VBE: QEMU still ran after 30 s"]
    failures = []
    if status != 3:
        failures.append(f"without VBE: QEMU's exit status {status}, not 3 (return code 1)")
    expected = "bbsad: VBE mode 101h (640x480, 256 colours) is not available\r\n"
    if printed(debug) != expected:
        failures.append(f"without VBE it printed {printed(debug)!r}")
    return failures


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__.split("\n\n")[1])
    boot, exe, bbsad, finder = sys.argv[1:]
    with tempfile.TemporaryDirectory() as scratch:
        disk = os.path.join(scratch, "disk.img")
        with open(disk, "wb") as f:
            for part in (boot, exe):
                with open(part, "rb") as source:
                    f.write(source.read())
            f.write(bytes(-f.tell() % 512))
        start = headless_rgb(bbsad, scratch)
        failures = []
        for name, video in CARDS:
            failures += run_card(name, video, disk, start, finder, scratch)
        failures += run_without_vbe(disk, scratch)
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    if failures:
        sys.exit(1)
    print("BBSAD.EXE in QEMU (std, cirrus, no VBE): all checks passed")


if __name__ == "__main__":
    main()
