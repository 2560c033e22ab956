"""Runs bbsad in a pseudo-terminal as a caller's terminal would have it, and
reads what it sends back into pyte's model of a terminal."""
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import termios
import time

import pyte

RESTORED_CURSOR = b'\x1b[?25h'  # the last thing the host sends, giving the terminal back


class PtySession:
    """bbsad on the slave side of a new pseudo-terminal, as its controlling
    terminal; the test is the terminal on the master side."""

    def __init__(self, argv, columns=80, lines=25, stdin_null=False, env=None):
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack('HHHH', lines, columns, 0, 0))
        # A terminal as a shell leaves it: canonical, echoing.
        self.modes_before = termios.tcgetattr(self.slave)
        self.flags_before = fcntl.fcntl(self.slave, fcntl.F_GETFL)
        slave = self.slave

        def controlling_terminal():
            os.setsid()
            fcntl.ioctl(slave, termios.TIOCSCTTY, 0)

        self.process = subprocess.Popen(
            argv, stdin=subprocess.DEVNULL if stdin_null else slave, stdout=slave,
            stderr=subprocess.PIPE, preexec_fn=controlling_terminal, close_fds=True, env=env)
        self.output = bytearray()
        self.arrivals = []  # (time, size) of each read

    def _read_once(self, timeout):
        """One wait for output: 'data', 'quiet' (nothing came) or 'closed'."""
        if self.master is None:
            return 'closed'
        if not select.select([self.master], [], [], timeout)[0]:
            return 'quiet'
        try:
            data = os.read(self.master, 65536)
        except OSError:
            return 'closed'
        if not data:
            return 'closed'
        self.output += data
        self.arrivals.append((time.monotonic(), len(data)))
        return 'data'

    def read_for(self, seconds):
        """Reads what arrives for this long, or until the program ends."""
        end = time.monotonic() + seconds
        while (left := end - time.monotonic()) > 0:
            got = self._read_once(min(left, 0.05))
            if got == 'closed':
                return
            if got == 'quiet' and self.process.poll() is not None:
                self.drain()
                return

    def drain(self):
        """Reads what is left once the program has ended."""
        while self._read_once(0.02) == 'data':
            pass

    def answer(self, question, reply, seconds=1.0):
        """Waits for the program to ask `question` and answers it, as a
        terminal would; False if it never asked."""
        end = time.monotonic() + seconds
        while question not in self.output and time.monotonic() < end:
            self.read_for(0.01)
        if question not in self.output:
            return False
        self.send(reply)
        return True

    def hang_up(self):
        """The caller's terminal goes away."""
        os.close(self.master)
        self.master = None

    def send(self, data):
        os.write(self.master, data)

    def resize(self, columns, lines):
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack('HHHH', lines, columns, 0, 0))
        self.process.send_signal(signal.SIGWINCH)

    def wait(self, timeout):
        """Reads until the program ends; its exit code (None: still running)."""
        end = time.monotonic() + timeout
        while self.process.poll() is None and time.monotonic() < end:
            if self.master is None:
                time.sleep(0.005)
            self.read_for(0.005)
        self.drain()
        return self.process.poll()

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()

    def close(self):
        self.kill()
        self.process.stderr.close()
        for fd in (self.master, self.slave):
            if fd is not None:
                os.close(fd)
        self.master = self.slave = None

    def restored(self):
        """What differs between the terminal's modes before and after."""
        problems = []
        if termios.tcgetattr(self.slave) != self.modes_before:
            problems.append('the terminal modes were not given back')
        if fcntl.fcntl(self.slave, fcntl.F_GETFL) != self.flags_before:
            problems.append('the descriptor flags (O_NONBLOCK) were not given back')
        return problems


class ScrollWatch(pyte.Screen):
    """pyte's screen, noting any scroll: the show must never scroll."""

    def __init__(self, columns, lines):
        super().__init__(columns, lines)
        self.scrolled = 0

    def index(self):
        if self.cursor.y == self.lines - 1:
            self.scrolled += 1
        super().index()


def screen_of(stream, columns=80, lines=25):
    """The cells after `stream` (CP437 bytes), as pyte draws them."""
    screen = ScrollWatch(columns, lines)
    byte_stream = pyte.Stream(screen)
    byte_stream.feed(stream.decode('cp437'))
    return screen


def seen(cell):
    """A cell as the caller sees it: its character, the colour of its ink
    (bright when bold) and of its paper. A BBS client's default colours are
    light grey on black; a full block shows no paper, a space no ink."""
    ink = cell.fg if cell.fg != 'default' else 'white'
    paper = cell.bg if cell.bg != 'default' else 'black'
    if cell.reverse:
        ink, paper = paper, ink
    ink = (ink, cell.bold)
    if cell.data == '\u2588':
        paper = None
    if cell.data == ' ':
        ink = None
    return (cell.data, ink, paper)


def cells(screen):
    """Every cell as the caller sees it, row after row."""
    return [[seen(screen.buffer[y][x]) for x in range(screen.columns)]
            for y in range(screen.lines)]


def before_restore(output):
    """The stream up to the host's giving back of the terminal: what the
    caller saw last."""
    end = output.rfind(RESTORED_CURSOR)
    if end < 0:
        raise AssertionError('the terminal was not given back (no cursor shown at the end)')
    cut = output.rfind(b'\x1b[0m', 0, end)
    return bytes(output[:cut])


CSI = re.compile(rb'\x1b\[([0-9;?]*)([\x40-\x7e])')
SGR_ALLOWED = {0, 1, 5, 7} | set(range(30, 38)) | set(range(40, 48))
PRIVATE_ALLOWED = {b'?25h', b'?25l', b'?33h', b'?33l', b'?7h', b'?7l'}


def ansi_bbs_problems(stream):
    """Whatever in `stream` is not CP437 text and the ANSI-BBS subset a
    SyncTERM-class client draws."""
    problems = []
    position = 0
    while position < len(stream):
        byte = stream[position]
        if byte == 0x1B:
            match = CSI.match(stream, position)
            if not match:
                problems.append('ESC not starting a CSI sequence at %d: %r'
                                % (position, stream[position:position + 8]))
                position += 1
                continue
            parameters, final = match.group(1), match.group(2)
            if parameters.startswith(b'?'):
                if parameters + final not in PRIVATE_ALLOWED:
                    problems.append('private mode %r' % match.group(0))
            elif final == b'm':
                values = [int(v) if v else 0 for v in parameters.split(b';')]
                if not set(values) <= SGR_ALLOWED:
                    problems.append('SGR %r' % match.group(0))
            elif final in b'Hf':
                if parameters.count(b';') > 1:
                    problems.append('cursor position %r' % match.group(0))
            elif final in b'ABCD':
                if b';' in parameters:
                    problems.append('cursor move %r' % match.group(0))
            elif final in b'JK':
                if parameters not in (b'', b'0', b'1', b'2'):
                    problems.append('erase %r' % match.group(0))
            elif final in b'su':
                if parameters:
                    problems.append('cursor save %r' % match.group(0))
            else:
                problems.append('sequence %r' % match.group(0))
            position = match.end()
        elif byte < 0x20 and byte not in (0x0D, 0x0A):
            problems.append('control byte 0x%02X at %d' % (byte, position))
            position += 1
        else:
            position += 1
    if b'\xe2\x96' in stream or b'\xe2\x94' in stream:
        problems.append('UTF-8 block or box characters: a BBS client wants CP437 bytes')
    return problems
