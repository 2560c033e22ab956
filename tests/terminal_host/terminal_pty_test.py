#!/usr/bin/python3
"""bbsad --terminal in a pseudo-terminal: what a BBS client is sent (CP437
and the ANSI-BBS subset, 80x25 without scrolling), the same last screen
whatever --baud drops, Esc at 9600 bit/s, the other endings, and the
terminal given back as it was found.

usage: terminal_pty_test.py BBSAD"""
import os
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pty_session import (PtySession, ansi_bbs_problems, before_restore, cells,  # noqa: E402
                         screen_of)

BBSAD = None

def run_to_end(arguments, columns=80, lines=25, timeout=60):
    session = PtySession([BBSAD] + arguments, columns, lines)
    try:
        code = session.wait(timeout)
        session.restored_problems = session.restored()
        session.errors = session.process.stderr.read() if code is not None else b''
        return session, code
    finally:
        session.close()


class AnsiKind(unittest.TestCase):
    def test_cp437_and_the_ansi_bbs_subset_in_80x25_without_scrolling(self):
        session, code = run_to_end(['--terminal=ansi', '--frames=300'])
        self.assertEqual(code, 0, session.errors)
        output = bytes(session.output)
        self.assertEqual(ansi_bbs_problems(output)[:10], [])
        screen = screen_of(before_restore(output))
        self.assertEqual(screen.scrolled, 0, 'the show scrolled the screen')
        # The fire burns along the bottom line, and the top line is in place.
        self.assertNotEqual(''.join(screen.display[24]).strip(), '')
        self.assertEqual(session.restored_problems, [])

    def test_the_last_screen_is_the_same_whatever_frames_9600_bit_s_drops(self):
        unpaced, unpaced_code = run_to_end(['--terminal=ansi', '--frames=60'])
        paced, paced_code = run_to_end(['--terminal=ansi', '--frames=60', '--baud=9600'])
        self.assertEqual((unpaced_code, paced_code), (0, 0))
        # Frames were dropped: far fewer bytes went over the slow link.
        self.assertLess(len(paced.output), len(unpaced.output) * 0.6)
        want = cells(screen_of(before_restore(bytes(unpaced.output))))
        got_screen = screen_of(before_restore(bytes(paced.output)))
        self.assertEqual(got_screen.scrolled, 0)
        differing = [(y, x) for y in range(25) for x in range(80) if want[y][x] != cells(got_screen)[y][x]]
        self.assertEqual(differing[:10], [])


class Endings(unittest.TestCase):
    def test_esc_at_9600_bit_s_ends_at_once_with_0_and_the_terminal_restored(self):
        session = PtySession([BBSAD, '--terminal=ansi', '--baud=9600'])
        try:
            # The picture is still on its way (about five seconds of it).
            session.read_for(1.5)
            self.assertIsNone(session.process.poll())
            before = len(session.output)
            pressed = time.monotonic()
            session.send(b'\x1b')
            code = session.wait(10)
            took = time.monotonic() - pressed
            self.assertEqual(code, 0)
            after = len(session.output) - before
            # 9600 bit/s carry 240 bytes in 250 ms: no more may follow Esc,
            # the lone-Esc wait, the rest of a cell and the goodbye included.
            print('Esc at 9600 bit/s: %d bytes and %.0f ms to the end' % (after, took * 1000))
            self.assertLessEqual(after, 240)
            self.assertTrue(bytes(session.output).endswith(b'\x1b[0m\x1b[2J\x1b[H\x1b[?25h'))
            self.assertEqual(session.restored(), [])
        finally:
            session.close()

    def test_each_ending_and_its_exit_code(self):
        # (what happens after a second of the show, the exit code)
        cases = [
            ('Esc', lambda s: s.send(b'\x1b'), 0),
            ('Esc after an arrow key', lambda s: s.send(b'\x1b[Ax\x1b'), 0),
            ('Ctrl+C', lambda s: s.send(b'\x03'), 0),
            ('SIGTERM', lambda s: s.process.send_signal(signal.SIGTERM), 0),
            ('SIGINT', lambda s: s.process.send_signal(signal.SIGINT), 0),
            ('SIGHUP', lambda s: s.process.send_signal(signal.SIGHUP), 3),
            ('hang-up', lambda s: s.hang_up(), 3),
        ]
        for name, act, expected in cases:
            with self.subTest(name):
                session = PtySession([BBSAD, '--terminal=ansi'])
                try:
                    session.read_for(0.6)
                    act(session)
                    code = session.wait(10)
                    self.assertEqual(code, expected, session.process.stderr.read())
                    if session.master is not None:  # a hung-up terminal has no modes
                        self.assertEqual(session.restored(), [])
                finally:
                    session.close()

    def test_keys_that_are_not_esc_and_escape_sequences_go_on(self):
        session = PtySession([BBSAD, '--terminal=ansi'])
        try:
            session.read_for(0.5)
            for keys in (b'x', b'\x1b[A', b'\x1bOP', b'\x1b[15~', b'\x1bx', b'\r'):
                session.send(keys)
                session.read_for(0.3)
                self.assertIsNone(session.process.poll(), keys)
        finally:
            session.close()

    def test_end_of_input_is_a_lost_caller(self):
        session = PtySession([BBSAD, '--terminal=ansi'], stdin_null=True)
        try:
            self.assertEqual(session.wait(10), 3)
        finally:
            session.close()


class KindAsked(unittest.TestCase):
    """--terminal (auto) asks the terminal with CSI c, then reads COLORTERM
    and TERM; what it chose shows in the bytes it sends."""

    SIGNS = {
        'ansi': lambda out: b'\x1b[?1049h' not in out and b'\xe2\x96' not in out,
        'ansi with iCE': lambda out: b'\x1b[?33h' in out and out.endswith(
            b'\x1b[0m\x1b[?33l\x1b[2J\x1b[H\x1b[?25h') and b'\xe2\x96' not in out,
        'sixel': lambda out: b'\x1bP' in out and b'\x1b[?1049h' in out,
        '256': lambda out: b'8;5;' in out and b'\xe2\x96' in out and b'8;2;' not in out,
        'truecolor': lambda out: b'8;2;' in out and b'\xe2\x96' in out,
    }

    def test_the_kind_comes_from_the_answer_then_the_environment(self):
        cases = [
            # (answer to CSI c, TERM, COLORTERM, kind)
            (b'\x1b[=67;84;101;114;109;1;316c', 'xterm-256color', 'truecolor', 'ansi with iCE'),
            (b'\x1b[?63;1;2;4;6;9;15;16;22;28c', 'xterm', '', 'sixel'),
            (b'\x1b[?64;1;2;6;9;15;22c', 'xterm', '', '256'),
            (b'\x1b[?64;1;2;6;9;15;22c', 'xterm', 'truecolor', 'truecolor'),
            (None, 'xterm-256color', '', '256'),
            (None, 'xterm', '24bit', 'truecolor'),
            (None, 'xterm', '', 'ansi'),
            (None, 'ansi-bbs', '', 'ansi'),
        ]
        for answer, term, colorterm, kind in cases:
            with self.subTest(answer=answer, term=term, colorterm=colorterm):
                env = dict(os.environ, TERM=term)
                env.pop('COLORTERM', None)
                if colorterm:
                    env['COLORTERM'] = colorterm
                session = PtySession([BBSAD, '--terminal', '--frames=20'], env=env)
                try:
                    asked = session.answer(b'\x1b[c', answer or b'')
                    self.assertTrue(asked, 'the terminal was not asked')
                    self.assertEqual(session.wait(20), 0)
                    out = bytes(session.output)
                    self.assertTrue(self.SIGNS[kind](out), out[:200])
                    self.assertEqual(session.restored(), [])
                finally:
                    session.close()


class WindowSize(unittest.TestCase):
    def test_sigwinch_at_the_same_size_draws_it_again(self):
        session = PtySession([BBSAD, '--terminal=ansi'], 80, 25)
        try:
            session.read_for(1.0)
            mark = len(session.output)
            session.resize(80, 25)
            session.read_for(0.5)
            self.assertIn(b'\x1b[2J', bytes(session.output[mark:]))
        finally:
            session.close()

    def test_without_a_window_size_the_cursor_report_gives_it(self):
        session = PtySession([BBSAD, '--terminal=ansi', '--frames=10'], 0, 0)
        try:
            self.assertTrue(session.answer(b'\x1b[999;999H\x1b[6n', b'\x1b[40;100R'))
            self.assertEqual(session.wait(10), 0)
            out = bytes(session.output)
            screen = screen_of(before_restore(out[out.find(b'\x1b[6n') + 4:]), 100, 40)
            self.assertEqual(screen.scrolled, 0)
            # 100x40 holds the 80x25 shape 100 columns wide.
            widest = max(len(line.rstrip()) for line in screen.display)
            self.assertGreater(widest, 95)
        finally:
            session.close()

    def test_sigwinch_draws_the_show_again_for_the_new_size(self):
        session = PtySession([BBSAD, '--terminal=ansi'], 80, 25)
        try:
            session.read_for(1.0)
            session.resize(120, 40)
            mark = len(session.output)
            session.read_for(1.0)
            session.send(b'\x1b')
            self.assertEqual(session.wait(10), 0)
            after = bytes(session.output[mark:])
            redraw = after.find(b'\x1b[2J')
            self.assertGreaterEqual(redraw, 0, 'no redraw after the resize')
            screen = screen_of(before_restore(after[redraw:]), 120, 40)
            self.assertEqual(screen.scrolled, 0)
            # The 80x25 shape fits 120x40 as 128x40 would not: 120 columns
            # wide by 37 or 38 lines, centred; the fire's line is drawn.
            drawn = [y for y in range(40) if ''.join(screen.display[y]).strip()]
            self.assertGreater(max(drawn), 30)
        finally:
            session.close()


if __name__ == '__main__':
    BBSAD = sys.argv.pop(1)
    unittest.main(verbosity=2)
