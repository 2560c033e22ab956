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

"""
import json
import os
import socket
import subprocess
import time

from screen_checks import (HEIGHT, WIDTH, fire_problem, picture_difference, read_ppm,
                           run_emulator_test, six_bit)

CARDS = [("std", ["-vga", "std"]), ("cirrus", ["-vga", "cirrus"])]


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
        with open(dump, "rb") as f:
            width, height, pixels = read_ppm(f.read(), dump)
        if (width, height) != (WIDTH, HEIGHT):
            last = f"a {width}x{height} screen"
        else:
            shot = six_bit(pixels)
            last = picture_difference(shot, start)
            if last is None:
                return shot, None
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
            print(f"{name}: ", end="", flush=True)
            problem = fire_problem(finder, shot, os.path.join(scratch, f"{name}.rgb"))
            if problem:
                failures.append(problem)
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


def check_cards(disk, start, finder, scratch):
    failures = []
    for name, video in CARDS:
        failures += run_card(name, video, disk, start, finder, scratch)
    return failures + run_without_vbe(disk, scratch)


def main():
    run_emulator_test(__doc__.split("\n\n")[1], check_cards,
                      "BBSAD.EXE in QEMU (std, cirrus, no VBE): all checks passed")

if __name__ == "__main__":
    main()
