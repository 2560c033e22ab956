#!/usr/bin/env python3
"""BBSAD.EXE on Bochs's video cards, started by our boot sector instead of DOS.

usage: bochs_test.py BOOT.BIN BBSAD.EXE BBSAD FIRE_FRAME_FINDER
(inside an X session: Bochs shows its screen in an X window)

On Bochs's own VBE card, its Cirrus Logic card and its Voodoo Banshee (none
of which moves its window in 64 KiB steps):
- the first capture of Bochs's window that shows the picture equals the
  headless host's screen after start-up, pixel for pixel, and its fire is a
  frame of the headless sequence;
- Esc, held 150 ms, ends the program with return code 0 and nothing printed;
On the plain VGA card (no VBE) the program says that mode 101h is not
  available and returns 1.
Bochs has no exit device: the boot sector writes "boot: exit code NN" to
the debug console (port E9h, Bochs's standard output) and shuts Bochs down.
"""
import os
import re
import subprocess
import time

from screen_checks import (HEIGHT, WIDTH, fire_problem, picture_difference, read_ppm,
                           run_emulator_test, six_bit)

CONFIG = """megs: 16
romimage: file=/usr/share/bochs/BIOS-bochs-latest
{card}
ata0-master: type=disk, path={disk}, mode=flat, cylinders={cylinders}, heads=16, spt=63
boot: disk
port_e9_hack: enabled=1
display_library: x
log: {log}
panic: action=fatal
error: action=report
info: action=ignore
debug: action=ignore
clock: sync=none
"""
VGABIOS = "vgaromimage: file=/usr/share/bochs/VGABIOS-lgpl-latest\n"
CARDS = {
    "vbe": VGABIOS + "vga: extension=vbe",
    "cirrus": ("vgaromimage: file=/usr/share/vgabios/vgabios.cirrus.bin\n"
               "vga: extension=cirrus\npci: enabled=1, chipset=i440fx, slot1=cirrus"),
    "banshee": ("vgaromimage: file=/usr/share/vgabios/vgabios.banshee.bin\n"
                "vga: extension=voodoo\nvoodoo: enabled=1, model=banshee\n"
                "pci: enabled=1, chipset=i440fx, slot1=voodoo"),
    "no_vbe": VGABIOS + "vga: extension=none",
}
# Where the debug console's text begins: the debugger shows the first
# instruction, then continues as the command file says.
CONSOLE_START = re.compile(r"^\(0\) \[0x0+fffffff0\].*\n", re.M)
EXIT_CODE = re.compile(r"boot: exit code ([0-9A-F]{2})\n")


class Bochs:
    def __init__(self, scratch, disk, card):
        config = os.path.join(scratch, "bochsrc")
        commands = os.path.join(scratch, "commands")
        # Bochs wants the disk in whole cylinders of 16 heads x 63 sectors.
        cylinder = 16 * 63 * 512
        with open(disk, "ab") as f:
            f.write(bytes(-f.tell() % cylinder))
        cylinders = os.path.getsize(disk) // cylinder
        with open(config, "w") as f:
            f.write(CONFIG.format(card=CARDS[card], disk=disk, cylinders=cylinders,
                                  log=os.path.join(scratch, "bochs.log")))
        with open(commands, "w") as f:
            f.write("continue\n")
        self.output = os.path.join(scratch, "console.txt")
        with open(self.output, "wb") as out, open(os.path.join(scratch, "errors.txt"), "wb") as err:
            self.process = subprocess.Popen(
                ["bochs", "-q", "-unlock", "-f", config, "-rc", commands],
                stdin=subprocess.DEVNULL, stdout=out, stderr=err, cwd=scratch)

    def window(self):
        found = subprocess.run(["xdotool", "search", "--name", "^Bochs"], capture_output=True,
                               text=True)
        ids = found.stdout.split()
        return ids[0] if ids else None

    def capture(self, window):
        shot = subprocess.run(["import", "-window", window, "-depth", "8", "ppm:-"], capture_output=True)
        return read_ppm(shot.stdout, "the window capture") if shot.returncode == 0 else None

    def console(self):
        with open(self.output, "rb") as f:
            text = f.read().decode("ascii", "replace")
        start = CONSOLE_START.search(text)
        return text[start.end():] if start else ""

    def finish(self, seconds):
        """The program's printed text and return code, once Bochs has ended."""
        try:
            self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            return None, None
        console = self.console()
        ended = EXIT_CODE.search(console)
        if not ended:
            return console, None
        return console[:ended.start()], int(ended.group(1), 16)

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def find_screen(width, height, pixels, start):
    """The 640x480 screen inside the window capture, found by its picture."""
    row = 3 * width
    probe = start[3 * WIDTH * 100:3 * WIDTH * 101]  # a row through the title
    for top in range(0, height - HEIGHT + 1):
        for left in range(0, width - WIDTH + 1):
            at = (top + 100) * row + 3 * left
            if six_bit(pixels[at:at + 3 * WIDTH]) == probe:
                return b"".join(six_bit(pixels[(top + y) * row + 3 * left:
                                               (top + y) * row + 3 * (left + WIDTH)])
                                for y in range(HEIGHT))
    return None


def wait_for_picture(bochs, start, seconds=60):
    """The screen once it shows the picture, Bochs's window, and what went wrong."""
    deadline = time.monotonic() + seconds
    window = None
    last = "no Bochs window"
    while time.monotonic() < deadline and bochs.process.poll() is None:
        window = bochs.window()
        captured = bochs.capture(window) if window else None
        if captured:
            shot = find_screen(*captured, start)
            if shot is None:
                last = "not one row of the picture's title in the window"
            else:
                last = picture_difference(shot, start)
                if last is None:
                    return shot, window, None
        time.sleep(1)
    if bochs.process.poll() is not None:
        return None, None, f"Bochs ended before the picture showed: {bochs.console()!r}"
    return None, window, f"no picture after {seconds} s: {last}"


def press_escape(window):
    subprocess.run(["xdotool", "windowfocus", window], check=False)
    subprocess.run(["xdotool", "keydown", "Escape"], check=False)
    time.sleep(0.15)
    subprocess.run(["xdotool", "keyup", "Escape"], check=False)


def run_card(name, disk, start, finder, scratch):
    failures = []
    bochs = Bochs(scratch, disk, name)
    try:
        shot, window, problem = wait_for_picture(bochs, start)
        if problem:
            failures.append(problem)
        else:
            print(f"{name}: ", end="", flush=True)
            problem = fire_problem(finder, shot, os.path.join(scratch, f"{name}.rgb"))
            if problem:
                failures.append(problem)
        if window:
            press_escape(window)
        printed, code = bochs.finish(30)
        if printed is None:
            failures.append("Bochs still ran 30 s after Esc")
        elif code != 0:
            failures.append(f"return code {code} after Esc, printed {printed!r}")
        elif printed:
            failures.append(f"the program printed {printed!r}")
    finally:
        bochs.stop()
    return [f"{name}: {failure}" for failure in failures]


def run_without_vbe(disk, scratch):
    bochs = Bochs(scratch, disk, "no_vbe")
    try:
        printed, code = bochs.finish(60)
    finally:
        bochs.stop()
    expected = "bbsad: VBE mode 101h (640x480, 256 colours) is not available\r\n"
    if printed is None:
        return ["without VBE: Bochs still ran after 60 s"]
    if code != 1 or printed != expected:
        return [f"without VBE: return code {code}, printed {printed!r}"]
    return []


def check_cards(disk, start, finder, scratch):
    failures = []
    for name in CARDS:
        if name != "no_vbe":
            failures += run_card(name, disk, start, finder, scratch)
    return failures + run_without_vbe(disk, scratch)


def main():
    run_emulator_test(__doc__.split("\n\n")[1], check_cards,
                      "BBSAD.EXE in Bochs (VBE, Cirrus, Banshee, no VBE): all checks passed")

if __name__ == "__main__":
    main()
