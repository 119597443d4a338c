"""A run on a pseudo-terminal, answered at its prompt like a person would."""

import errno
import os
import re
import select
import signal
import subprocess
import tempfile
import time
import unittest

try:
    import pty
    import termios
except ImportError:  # Windows itself, where Python has no terminals of POSIX's
    pty = termios = None

from localip_run import (COMMAND, PROMPT, TIMEOUT, assert_report, assert_waits_idle,
                         lines, main, missing_tools, needs_local_lookup, read_until, unix_only)

# The control sequences with which Wine's console draws on a terminal (it
# hides the cursor while it writes a line, for one).
CONTROL = re.compile(rb"\x1b\[[0-9;?]*[A-Za-z]")

needs_terminals = unittest.skipIf(pty is None, "no pseudo-terminals here: Python's pty and "
                                  "termios modules are POSIX's")


def visible(screen):
    """The screen's bytes without control sequences."""
    return CONTROL.sub(b"", screen)


def open_terminal(change_modes=None):
    """A new pseudo-terminal, (master, slave), whose output is passed on
    as it is (no CR added before LF), its modes (termios.tcgetattr's list)
    changed further by change_modes."""
    master, slave = pty.openpty()
    attributes = termios.tcgetattr(slave)
    attributes[1] &= ~termios.OPOST
    if change_modes:
        change_modes(attributes)
    termios.tcsetattr(slave, termios.TCSANOW, attributes)
    return master, slave


def raw_modes(attributes):
    """As a crashed full-screen program may leave a terminal: not in line
    mode, with a read that returns at once, and empty, when nothing has
    come."""
    attributes[3] &= ~(termios.ICANON | termios.ECHO)
    attributes[6][termios.VMIN] = 0
    attributes[6][termios.VTIME] = 0


def start_on_terminal(raw_input, **options):
    """Starts the program on a new terminal (open_terminal), with
    raw_input in raw_modes."""
    master, slave = open_terminal(raw_modes if raw_input else None)
    options.setdefault("stderr", slave)
    process = subprocess.Popen(COMMAND, stdin=slave, stdout=slave,
                               start_new_session=True, **options)
    os.close(slave)
    return master, process


@needs_local_lookup
@needs_terminals
class Terminal(unittest.TestCase):
    def run_on_terminal(self, raw_input):
        """The screen up to the prompt; Enter is pressed once it shows."""
        master, process = start_on_terminal(raw_input)
        try:
            deadline = time.monotonic() + TIMEOUT
            shown = read_until(master, PROMPT + b"\r\n", deadline, visible)
            # A person reads the screen before pressing Enter, and so gives
            # Wine's console the time to take the terminal over.
            assert_waits_idle(self, process)
            os.write(master, b"\r")  # Enter; the terminal makes it a line feed
            self.assertEqual(process.wait(timeout=TIMEOUT), 0)
        finally:
            process.kill()
            process.wait()
            os.close(master)
        got = lines(visible(shown))
        self.assertEqual(len(got), 11, got)
        self.assertEqual(got[4], b"WSAStartup: 0")
        return got

    def test_prompt_shows_before_enter_is_pressed(self):
        self.run_on_terminal(False)

    def test_terminal_not_in_line_mode_is_waited_on(self):
        self.run_on_terminal(True)


def ignore_hang_up():
    """In the child: SIGHUP ignored, as under nohup."""
    signal.signal(signal.SIGHUP, signal.SIG_IGN)


@needs_local_lookup
@needs_terminals
@unix_only("Wine's console stands between the program and the terminal")
class HangUp(unittest.TestCase):
    def test_terminal_that_hangs_up_during_the_wait_is_a_failed_read(self):
        """In line mode or not, the same answer: the read fails with EIO,
        and the run ends with the report and status 1."""
        for raw_input in (False, True):
            with self.subTest(raw_input=raw_input):
                master, process = start_on_terminal(
                    raw_input, stderr=subprocess.PIPE, preexec_fn=ignore_hang_up)
                try:
                    read_until(master, PROMPT + b"\r\n", time.monotonic() + TIMEOUT)
                    os.close(master)
                    status = process.wait(timeout=TIMEOUT)
                    report = process.stderr.read()
                finally:
                    process.kill()
                    process.wait()
                    process.stderr.close()
                done = subprocess.CompletedProcess(COMMAND, status, b"", report)
                assert_report(self, done, errors={errno.EIO})


@needs_local_lookup
@needs_terminals
@unix_only("Wine's console stands between the program and the terminal")
class NoHangUp(unittest.TestCase):
    @unittest.skipIf(missing_tools("nohup"), missing_tools("nohup"))
    def test_nohup_at_a_terminal_gives_an_input_that_cannot_be_read(self):
        """nohup puts a write-only input in place of the terminal and the
        output in nohup.out: the run stops at once, at the wait, with the
        report of error 9 after the eleven lines."""
        master, slave = pty.openpty()
        try:
            with tempfile.TemporaryDirectory() as folder:
                process = subprocess.Popen(["nohup"] + COMMAND, stdin=slave, stdout=slave,
                                           stderr=slave, cwd=folder, start_new_session=True)
                try:
                    status = process.wait(timeout=TIMEOUT)
                finally:
                    process.kill()
                    process.wait()
                with open(os.path.join(folder, "nohup.out"), "rb") as file:
                    written = file.read()
        finally:
            os.close(slave)
            os.close(master)
        output, report_at, report = written.partition(b"Exception IOError")
        self.assertEqual(len(lines(output)), 11, written)
        done = subprocess.CompletedProcess(COMMAND, status, b"", report_at + report)
        assert_report(self, done, errors={errno.EBADF})


def read_lines_left(descriptor, count):
    """The next count reads of a terminal in line mode: a line each."""
    got = []
    for _ in range(count):
        ready, _, _ = select.select([descriptor], [], [], TIMEOUT)
        if not ready:
            break
        got.append(os.read(descriptor, 4096))
    return got


@needs_local_lookup
@needs_terminals
@unix_only("Wine's console stands between the program and the terminal")
class RestOfTheInput(unittest.TestCase):
    def test_what_follows_a_byte_26_in_the_line_stays_for_the_next_reader(self):
        """A terminal in line mode gives a whole line to a read; the program
        takes it a byte at a time, up to the byte 26, and leaves the rest of
        that line and the next line for whoever reads the terminal next."""
        def line_mode_without_signals(attributes):
            attributes[3] = (attributes[3] | termios.ICANON) & ~(termios.ISIG | termios.ECHO)

        master, slave = open_terminal(line_mode_without_signals)
        try:
            process = subprocess.Popen(COMMAND, stdin=slave, stdout=slave,
                                       stderr=subprocess.PIPE, start_new_session=True)
            try:
                read_until(master, PROMPT + b"\r\n", time.monotonic() + TIMEOUT)
                os.write(master, b"ab\x1acd\nnext\n")
                self.assertEqual(process.wait(timeout=TIMEOUT), 0)
            finally:
                process.kill()
                process.wait()
                process.stderr.close()
            self.assertEqual(read_lines_left(slave, 2), [b"cd\n", b"next\n"])
        finally:
            os.close(slave)
            os.close(master)


if __name__ == "__main__":
    main()
