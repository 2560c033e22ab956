#!/usr/bin/python3
"""bbsad --door as a BBS runs it: over a real TCP connection on the loopback,
the caller's socket inherited and named in DOOR32.SYS (a small BBS here
accepts the call and starts the door), with a telnet client of our own and
with Debian's telnet client; Esc, hang-up and the caller's time; DOOR.SYS
and a stdio door under socat; and drop files that are broken.

usage: door_test.py BBSAD"""
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_session import (PtySession, ansi_bbs_problems, before_restore,  # noqa: E402
                         screen_of)

BBSAD = None
IAC, DONT, DO, WONT, WILL, SB, SE = 255, 254, 253, 252, 251, 250, 240
NAWS = 31


def door32(comm, handle, minutes=60, emulation=1):
    return ('%d\r\n%d\r\n38400\r\nThe Test BBS 1.0\r\n1\r\nJane Doe\r\njd\r\n100\r\n'
            '%d\r\n%d\r\n1\r\n' % (comm, handle, minutes, emulation))


def door_sys(seconds, graphics='GR'):
    lines = ['0'] * 52
    lines[0], lines[1], lines[9] = 'COM1:', '38400', 'JANE DOE'
    lines[17], lines[18], lines[19], lines[20] = str(seconds), str(seconds // 60), graphics, '25'
    return '\r\n'.join(lines) + '\r\n'


class Bbs:
    """Listens on the loopback; the first call is handed to the door as the
    inherited socket, as a BBS does, with a DOOR32.SYS naming it."""

    def __init__(self, folder, minutes=60):
        self.folder = folder
        self.minutes = minutes
        self.listener = socket.socket()
        self.listener.bind(('127.0.0.1', 0))
        self.listener.listen(1)
        self.port = self.listener.getsockname()[1]
        self.door = None

    def answer(self):
        connection, _ = self.listener.accept()
        handle = connection.fileno()
        path = os.path.join(self.folder, 'door32.sys')
        with open(path, 'w', newline='') as drop:
            drop.write(door32(2, handle, self.minutes))
        self.door = subprocess.Popen([BBSAD, '--door=' + path], pass_fds=[handle],
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE)
        connection.close()  # the door has it now
        return self.door

    def close(self):
        if self.door and self.door.poll() is None:
            self.door.kill()
            self.door.wait()
        if self.door:
            self.door.stderr.close()
        self.listener.close()


class TelnetCaller:
    """A telnet client: answers the door's DO NAWS with its size, and keeps
    the data apart from the commands."""

    def __init__(self, port, columns=80, lines=25):
        self.socket = socket.create_connection(('127.0.0.1', port))
        self.columns, self.lines = columns, lines
        self.data = bytearray()
        self.commands = []
        self._pending = b''

    def _answer(self, verb, option):
        self.commands.append((verb, option))
        if verb == DO and option == NAWS:
            size = bytes([self.columns >> 8, self.columns & 255, self.lines >> 8, self.lines & 255])
            self.socket.sendall(bytes([IAC, WILL, NAWS, IAC, SB, NAWS]) +
                                size.replace(b'\xff', b'\xff\xff') + bytes([IAC, SE]))
        elif verb == WILL:
            self.socket.sendall(bytes([IAC, DO, option]))

    def _take(self, received):
        stream = self._pending + received
        i = 0
        while i < len(stream):
            if stream[i] != IAC:
                self.data.append(stream[i])
                i += 1
            elif i + 1 >= len(stream):
                break
            elif stream[i + 1] == IAC:
                self.data.append(IAC)
                i += 2
            elif stream[i + 1] in (WILL, WONT, DO, DONT):
                if i + 2 >= len(stream):
                    break
                self._answer(stream[i + 1], stream[i + 2])
                i += 3
            else:
                self.commands.append((stream[i + 1], None))
                i += 2
        self._pending = stream[i:]

    def read_for(self, seconds):
        """Reads for this long; False once the door has closed the call."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            ready, _, _ = select.select([self.socket], [], [], 0.02)
            if ready:
                received = self.socket.recv(65536)
                if not received:
                    return False
                self._take(received)
        return True

    def send(self, data):
        self.socket.sendall(data)

    def close(self):
        self.socket.close()


def wait_for(process, seconds):
    try:
        return process.wait(seconds)
    except subprocess.TimeoutExpired:
        return None


class TelnetDoor(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def call(self, columns=80, lines=25, minutes=60):
        bbs = Bbs(self.folder, minutes)
        self.addCleanup(bbs.close)
        caller = TelnetCaller(bbs.port, columns, lines)
        self.addCleanup(caller.close)
        door = bbs.answer()
        return door, caller

    def test_esc_ends_the_door_with_0_and_the_screen_cleared(self):
        door, caller = self.call()
        caller.read_for(1.0)
        caller.send(b'\x1b')
        deadline = time.monotonic() + 5
        while door.poll() is None and time.monotonic() < deadline:
            caller.read_for(0.05)
        self.assertEqual(wait_for(door, 5), 0, door.stderr.read())
        caller.read_for(0.2)
        data = bytes(caller.data)
        # The door asked for the window's size and key-at-a-time input.
        self.assertIn((DO, NAWS), caller.commands)
        self.assertIn((WILL, 1), caller.commands)
        self.assertEqual(ansi_bbs_problems(data)[:10], [])
        self.assertTrue(data.endswith(b'\x1b[0m\x1b[2J\x1b[H\x1b[?25h'))
        screen = screen_of(before_restore(data))
        self.assertEqual(screen.scrolled, 0)
        self.assertNotEqual(''.join(screen.display[24]).strip(), '')

    def test_hang_up_ends_the_door_with_3(self):
        door, caller = self.call()
        caller.read_for(0.8)
        caller.close()
        self.assertEqual(wait_for(door, 5), 3)
        # A line for the BBS's log says why.
        self.assertIn(b'bbsad: the caller was lost: ', door.stderr.read())

    def test_the_window_size_from_naws_lays_out_the_cells(self):
        door, caller = self.call(columns=160, lines=50)
        caller.read_for(1.0)
        caller.send(b'\x1b')
        while door.poll() is None:
            if not caller.read_for(0.05):
                break
        self.assertEqual(wait_for(door, 5), 0)
        screen = screen_of(before_restore(bytes(caller.data)), 160, 50)
        self.assertEqual(screen.scrolled, 0)
        # 160x50 is twice 80x25: the fire reaches the last line and column.
        self.assertNotEqual(''.join(screen.display[49]).strip(), '')
        self.assertGreater(len(''.join(screen.display[49]).rstrip()), 150)

    def test_the_callers_time_ends_the_show(self):
        door, caller = self.call(minutes=0)
        while door.poll() is None:
            if not caller.read_for(0.05):
                break
        self.assertEqual(wait_for(door, 5), 0)
        self.assertTrue(bytes(caller.data).endswith(b'\x1b[?25h'))


class RealTelnetClient(unittest.TestCase):
    """Debian's telnet client, in a terminal of its own, calls the BBS."""

    def test_esc_and_hang_up_through_debians_telnet(self):
        client = shutil.which('telnet') or shutil.which('inetutils-telnet')
        if not client:
            self.skipTest('no telnet client')
        for ending, expected in (('Esc', 0), ('hang-up', 3)):
            with self.subTest(ending):
                folder = tempfile.mkdtemp()
                self.addCleanup(shutil.rmtree, folder)
                bbs = Bbs(folder)
                self.addCleanup(bbs.close)
                terminal = PtySession([client, '-E', '127.0.0.1', str(bbs.port)], 80, 25)
                self.addCleanup(terminal.close)
                door = bbs.answer()
                terminal.read_for(1.5)
                if ending == 'Esc':
                    terminal.send(b'\x1b')
                else:
                    terminal.kill()
                self.assertEqual(wait_for(door, 10), expected, door.stderr.read())
                if ending == 'Esc':
                    terminal.read_for(0.5)
                    output = bytes(terminal.output)
                    start = output.find(b'\x1b[?25l')
                    self.assertGreaterEqual(start, 0, output[:300])
                    screen = screen_of(before_restore(output[start:]))
                    self.assertEqual(screen.scrolled, 0)
                    self.assertNotEqual(''.join(screen.display[24]).strip(), '')


class StdioDoors(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def write(self, name, text):
        path = os.path.join(self.folder, name)
        with open(path, 'w', newline='') as drop:
            drop.write(text)
        return path

    def test_door_sys_on_standard_io_under_socat_ends_with_the_callers_time(self):
        if not shutil.which('socat'):
            self.skipTest('no socat')
        path = self.write('DOOR.SYS', door_sys(1))
        listener = socket.socket()
        listener.bind(('127.0.0.1', 0))
        port = listener.getsockname()[1]
        listener.close()
        server = subprocess.Popen(
            ['socat', 'TCP-LISTEN:%d,bind=127.0.0.1,reuseaddr' % port,
             'EXEC:%s --door=%s' % (BBSAD, path)], stderr=subprocess.PIPE)
        self.addCleanup(lambda: (server.kill(), server.wait(), server.stderr.close()))
        for _ in range(100):
            try:
                caller = socket.create_connection(('127.0.0.1', port))
                break
            except ConnectionRefusedError:
                time.sleep(0.05)
        received = bytearray()
        start = time.monotonic()
        while True:
            ready, _, _ = select.select([caller], [], [], 5)
            chunk = caller.recv(65536) if ready else b''
            if not chunk:
                break
            received += chunk
        took = time.monotonic() - start
        caller.close()
        self.assertEqual(wait_for(server, 5), 0)
        # One second of the caller's time: the show, then the screen cleared.
        self.assertGreater(took, 0.8)
        self.assertLess(took, 4)
        self.assertTrue(bytes(received).endswith(b'\x1b[?25h'))
        self.assertNotIn(b'\xff\xfd\x1f', bytes(received))  # stdio: no telnet of our own

    def test_plain_text_callers_are_told_the_ad_needs_ansi(self):
        for name, text in (('door32.sys', door32(0, 0, emulation=0)),
                           ('DOOR.SYS', door_sys(600, 'NG'))):
            with self.subTest(name):
                path = self.write(name, text)
                run = subprocess.run([BBSAD, '--door', path], stdin=subprocess.DEVNULL,
                                     capture_output=True, timeout=10)
                self.assertEqual(run.returncode, 0)
                self.assertEqual(run.stdout,
                                 b'This advertisement needs a terminal that shows ANSI colours.\r\n')

    def test_broken_drop_files_are_named_with_their_line_and_exit_1(self):
        regular = os.open(os.path.join(self.folder, 'a-file'), os.O_CREAT | os.O_RDWR)
        self.addCleanup(os.close, regular)
        cases = [
            ('missing', None, 'cannot read the drop file {path}: No such file or directory'),
            ('short', '2\r\n5\r\n38400\r\n',
             '{path}: a DOOR32.SYS file has at least 11 lines, this one 3'),
            ('serial', door32(1, 1), '{path} line 1: comm type 1 is a serial port'),
            ('unknown comm type', door32(7, 1), '{path} line 1: comm type 7 is not one'),
            ('handle not open', door32(2, 999), '{path} line 2: the comm handle 999 is not open'),
            ('handle not a socket', door32(2, regular),
             '{path} line 2: the comm handle %d is not a socket' % regular),
            ('emulation', door32(2, 0, emulation=9), '{path} line 10: emulation 9 is not one of'),
            ('DOOR.SYS graphics', door_sys(60, 'MAYBE'), '{path} line 20: the graphics mode'),
        ]
        for name, text, message in cases:
            with self.subTest(name):
                path = os.path.join(self.folder, 'missing.sys')
                if text is not None:
                    path = self.write(name.replace(' ', '-') + '.sys', text)
                run = subprocess.run([BBSAD, '--door=' + path], stdin=subprocess.DEVNULL,
                                     capture_output=True, timeout=10, pass_fds=[regular])
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(('bbsad: ' + message.format(path=path)).encode(), run.stderr)
                self.assertEqual(run.stdout, b'')


if __name__ == '__main__':
    BBSAD = sys.argv.pop(1)
    unittest.main(verbosity=2)
