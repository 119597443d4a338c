"""A normal run, and how it ends the wait for Enter."""

import os
import re
import socket
import subprocess
import tempfile
import time
import unittest

import namespaces

from localip_run import (COMMAND, LAUNCHER, PROMPT, TIMEOUT, WINDOWS, expected_lines, lines,
                         main, missing_tools, needs_local_lookup, run)

# A 32-bit program's address has exactly eight digits, a 64-bit one's more.
ENTRY_LINE = re.compile(rb"\Agethostbyname: [0-9A-F]{%s}\Z"
                        % (b"8" if WINDOWS else b"8,"))
DOTTED = re.compile(rb"\Ainet_ntoa\(in_addr\): ([0-9]{1,3}(\.[0-9]{1,3}){3})\Z")


@needs_local_lookup
class NormalRun(unittest.TestCase):
    def test_output_is_eleven_exact_lines(self):
        done = run(b"")
        self.assertEqual(done.returncode, 0)
        self.assertEqual(done.stderr, b"")
        got = lines(done.stdout)
        self.assertEqual(len(got), 11, got)
        self.assertRegex(got[6], ENTRY_LINE)
        self.assertNotEqual(got[6], b"gethostbyname: 00000000")
        name = socket.gethostname()
        if WINDOWS:
            # Wine answers from the interfaces: the lines must agree.
            match = DOTTED.match(got[8])
            self.assertIsNotNone(match, got[8])
            address = match[1].decode()
        else:
            address = socket.gethostbyname_ex(name)[2][0]
        self.assertEqual(got, expected_lines(name.encode(), got[6], address))

    def test_output_to_a_file_holds_exactly_the_lines(self):
        with tempfile.TemporaryFile() as file:
            done = run(b"\n", stdout=file)
            self.assertEqual(done.returncode, 0)
            file.seek(0)
            written = file.read()
        got = lines(written)
        self.assertEqual(len(got), 11)
        self.assertEqual(got[-1], PROMPT)

    def test_arguments_are_ignored(self):
        plain = lines(run(b"").stdout)
        done = run(b"", arguments=["--help", "-x", "extra"])
        self.assertEqual(done.returncode, 0)
        got = lines(done.stdout)
        # All but the host entry's address, which may differ between runs.
        self.assertEqual(got[:6] + got[7:], plain[:6] + plain[7:])


@needs_local_lookup
class WaitForEnter(unittest.TestCase):
    """The read stops after a line feed or byte 26, and not before: stdin is
    a file whose offset the program shares, so where it stands afterwards
    shows exactly how far the program read."""

    CASES = [
        # (input, bytes the read takes)
        (b"", 0),
        (b"\n", 1),
        (b"\r\n", 2),
        (b"some text\r\nnext line\r\n", 11),
        (b"\rnot the end\ryet\nafter", 17),
        (b"ab\x1a\ncd\n", 3),
        (b"\x1a", 1),
        (b"no line end at all", 18),
    ]

    def test_read_takes_one_line(self):
        for data, taken in self.CASES:
            with self.subTest(data=data), tempfile.TemporaryFile() as stdin:
                stdin.write(data)
                stdin.seek(0)
                done = run(stdin)
                self.assertEqual(done.returncode, 0)
                self.assertEqual(done.stderr, b"")
                self.assertEqual(len(lines(done.stdout)), 11)
                self.assertEqual(os.lseek(stdin.fileno(), 0, os.SEEK_CUR), taken)

    def test_pipe_kept_open_ends_at_line_feed_or_byte_26(self):
        for data in (b"\n", b"\r\n", b"x\x1a", b"\x1a"):
            with self.subTest(data=data):
                process = subprocess.Popen(
                    COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                    stderr=subprocess.PIPE)
                try:
                    process.stdin.write(data)
                    process.stdin.flush()
                    # The writer's end stays open: only the byte ends the
                    # wait. The output fits the pipe, so nothing blocks it.
                    self.assertEqual(process.wait(timeout=TIMEOUT), 0)
                finally:
                    process.stdin.close()
                    process.kill()
                    process.wait()
                self.assertEqual(process.stderr.read(), b"")
                self.assertEqual(len(lines(process.stdout.read())), 11)
                process.stdout.close()
                process.stderr.close()

    def test_rest_of_the_input_is_left_for_the_next_reader(self):
        """What follows the line is the next program's, from a file and
        from a pipe alike."""
        cases = [
            # (input, what the next reader gets)
            (b"\n", b""),
            (b"first\nsecond\nthird\n", b"second\nthird\n"),
            (b"\r\nafter", b"after"),
            (b"ab\x1acd\n", b"cd\n"),
            (b"x" * 100000 + b"\nrest", b"rest"),
        ]
        script = '"$@" >/dev/null; exec cat'
        for data, rest in cases:
            for source in ("file", "pipe"):
                with self.subTest(data=data[:20], source=source):
                    if source == "pipe":
                        done = subprocess.run(["sh", "-c", script, "sh", *COMMAND],
                                              input=data, capture_output=True,
                                              timeout=TIMEOUT)
                    else:
                        with tempfile.TemporaryFile() as stdin:
                            stdin.write(data)
                            stdin.seek(0)
                            done = subprocess.run(["sh", "-c", script, "sh", *COMMAND],
                                                  stdin=stdin, capture_output=True,
                                                  timeout=TIMEOUT)
                    self.assertEqual(done.returncode, 0, done.stderr)
                    self.assertEqual(done.stdout, rest)

    @unittest.skipIf(LAUNCHER, "the emulator's own reads would be counted")
    @unittest.skipIf(missing_tools("strace"), missing_tools("strace"))
    def test_long_line_from_a_file_is_read_in_blocks(self):
        """A 10 MB line with no line feed, from a file: read in blocks, not
        a byte at a time."""
        with tempfile.TemporaryDirectory() as folder:
            trace = os.path.join(folder, "trace")
            with open(os.path.join(folder, "input"), "w+b") as stdin:
                stdin.write(b"y" * 10_000_000)
                stdin.seek(0)
                # LeakSanitizer, in a sanitized build, cannot run traced.
                environment = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
                done = subprocess.run(
                    ["strace", "-qq", "-e", "trace=read", "-e", "signal=none", "-o", trace,
                     *COMMAND], stdin=stdin, capture_output=True, timeout=TIMEOUT,
                    env=environment)
                self.assertEqual(done.returncode, 0, done.stderr)
                self.assertEqual(os.lseek(stdin.fileno(), 0, os.SEEK_CUR), 10_000_000)
            with open(trace) as file:
                reads = [line for line in file if line.startswith("read(0,")]
        self.assertEqual(len(lines(done.stdout)), 11)
        self.assertLessEqual(len(reads), 3000)


# How long the Wine server of the case below outlives the program: a run
# that waited for it would take at least that long.
LINGER = 20


@unittest.skipUnless(WINDOWS, "Wine's server is started for Windows programs only")
@unittest.skipIf(namespaces.why_missing(), namespaces.why_missing())
class WineServerStart(unittest.TestCase):
    """A run that starts Wine's server and its helpers, which live as long
    as the server does, ends for its caller when the program ends: no
    helper holds its output. It runs with a server of its own, in the
    namespaces, which ends by itself LINGER seconds later."""

    def test_output_ends_with_the_program(self):
        script = '"$@" </dev/null 2>&1 | cat >/dev/null'
        started = time.monotonic()
        done = namespaces.run_as("localip-test", "127.0.0.1 localhost\n",
                                 ["env", "WINE_LINGER=%d" % LINGER, "sh", "-c", script, "sh",
                                  *COMMAND])
        took = time.monotonic() - started
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertLess(took, LINGER * 3 / 4, "the output was held open after the program ended")


if __name__ == "__main__":
    main()
