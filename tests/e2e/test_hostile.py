"""Runs in a hostile environment: non-blocking handles, low limits, the
program's own file gone. Every run ends with status 0, or with status 1 and
the report; no such fault ends it by a signal, and nothing written before
a failure is lost."""

import errno
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import unittest

from localip_run import (BANNER, COMMAND, LAUNCHER, PROGRAM, PROMPT, TIMEOUT,
                         WINDOWS, assert_report, assert_waits_idle, lines, main,
                         needs_local_lookup, process_status, read_until,
                         unix_only)

SANITIZED = os.environ.get("LOCALIP_SANITIZE") == "1"

# Any report of the program's, whatever failure it names.
ANY_REPORT = re.compile(
    rb"\AException [A-Za-z]+ in module [^\r\n]+ at [0-9A-F]{8,}\.\r\n"
    rb"[^\r\n]+\.\r\n\r\n\Z")
# What the dynamic loader says when it cannot even start the program.
LOADER_REFUSED = re.compile(rb"error while loading shared libraries|"
                            rb"cannot allocate TLS data structures")
# What sh says when the kernel refuses to start the program (execve fails
# with E2BIG or ENOMEM).
EXEC_REFUSED = re.compile(rb"\Ash: [^\n]*: (Argument list too long|Cannot allocate memory)\n\Z")


def shell(script, *arguments, **options):
    """Runs the program through sh, which sets limits and redirections
    first; $@ is the program's command."""
    options.setdefault("capture_output", True)
    options.setdefault("input", b"")
    return subprocess.run(["sh", "-c", script, "sh", *arguments, *COMMAND],
                          timeout=TIMEOUT, **options)


def start(test, command, **options):
    """Starts command, with standard output and error piped unless given;
    the test ends it and closes the pipes when it is over."""
    options.setdefault("stdout", subprocess.PIPE)
    options.setdefault("stderr", subprocess.PIPE)
    process = subprocess.Popen(command, **options)
    for pipe in (process.stdout, process.stderr):
        if pipe is not None:
            test.addCleanup(pipe.close)
    test.addCleanup(process.wait)
    test.addCleanup(process.kill)
    return process


@needs_local_lookup
@unix_only("Windows handles have no non-blocking mode")
class NonBlockingHandles(unittest.TestCase):
    def test_empty_non_blocking_input_is_waited_for(self):
        reader, writer = os.pipe()
        os.set_blocking(reader, False)
        process = start(self, COMMAND, stdin=reader)
        os.close(reader)
        self.addCleanup(os.close, writer)
        shown = read_until(process.stdout.fileno(), PROMPT + b"\r\n",
                           time.monotonic() + TIMEOUT)
        assert_waits_idle(self, process)
        os.write(writer, b"\n")
        self.assertEqual(process.wait(timeout=TIMEOUT), 0)
        self.assertEqual(process.stderr.read(), b"")
        self.assertEqual(len(lines(shown)), 11)

    def test_full_non_blocking_output_is_waited_for(self):
        reader, writer = os.pipe()
        os.set_blocking(writer, False)
        filled = 0
        try:
            while True:
                filled += os.write(writer, b"x" * 4096)
        except BlockingIOError:
            pass
        process = start(self, COMMAND, stdin=subprocess.DEVNULL, stdout=writer)
        os.close(writer)
        self.addCleanup(os.close, reader)
        assert_waits_idle(self, process)
        received = b""
        while chunk := os.read(reader, 65536):
            received += chunk
        self.assertEqual(process.wait(timeout=TIMEOUT), 0)
        self.assertEqual(process.stderr.read(), b"")
        self.assertEqual(received[:filled], b"x" * filled)
        got = lines(received[filled:])
        self.assertEqual(len(got), 11)
        self.assertEqual(got[-1], PROMPT)


@needs_local_lookup
class Signals(unittest.TestCase):
    def test_wait_goes_on_after_signals_that_do_not_end_it(self):
        """Stopped and continued, or told of a resized window or an ended
        child, the program goes on waiting, then ends at Enter. (That a
        read or a wait cut short by a signal is taken up again, the fault
        sweep shows with EINTR injected into each.)"""
        reader, writer = os.pipe()
        process = start(self, COMMAND, stdin=reader)
        os.close(reader)
        self.addCleanup(os.close, writer)
        read_until(process.stdout.fileno(), PROMPT + b"\r\n", time.monotonic() + TIMEOUT)
        process.send_signal(signal.SIGSTOP)
        self.assertTrue(reaches_state(process.pid, b"T"), "not stopped")
        process.send_signal(signal.SIGCONT)
        self.assertTrue(reaches_state(process.pid, b"S"), "not waiting again")
        for number in (signal.SIGWINCH, signal.SIGCHLD):
            process.send_signal(number)
        assert_waits_idle(self, process)
        os.write(writer, b"\n")
        self.assertEqual(process.wait(timeout=TIMEOUT), 0)
        self.assertEqual(process.stderr.read(), b"")


def reaches_state(pid, state):
    """Whether the process comes to the scheduler state (T stopped, S
    asleep) within the time an emulator may take."""
    deadline = time.monotonic() + TIMEOUT
    while time.monotonic() < deadline:
        if process_status(pid)[0] == state:
            return True
        time.sleep(0.01)
    return False


@needs_local_lookup
class Limits(unittest.TestCase):
    @unittest.skipIf(LAUNCHER, "the limit would fall on the emulator")
    @unittest.skipIf(SANITIZED, "the sanitizers reserve more address space than any limit")
    def test_memory_limits_end_in_a_report_or_a_normal_run(self):
        """From limits at which the loader refuses to start the program up
        to one at which the run succeeds, in steps finer than a page
        table's worth, so that every point where an allocation can fail is
        passed: of the address space (ulimit -v) and of the data segment
        (ulimit -d). Short of memory, the run never ends as a failure that
        nothing handled: the program itself allocates nothing. The program
        runs with an empty environment, so that the points passed are the
        same whatever the caller's environment holds (what it preloads,
        how large it is)."""
        # Below the first limit at which the loader says it refuses, the
        # kernel may refuse to start the program (its arguments and
        # environment are copied onto a stack that the address-space limit
        # bounds too), and the loader may crash before the program starts:
        # those runs are theirs.
        for option in ("-v", "-d"):
            limit, refused, succeeded_at = 4, False, None
            while succeeded_at is None or limit < succeeded_at + 256:
                self.assertLess(limit, 256 * 1024, "never succeeded")
                with self.subTest(option=option, limit_kib=limit):
                    done = shell('ulimit %s "$1"; shift; exec "$@"' % option, str(limit),
                                 env={})
                    not_started = (done.returncode < 0 or (
                        done.returncode == 126 and EXEC_REFUSED.search(done.stderr)))
                    if not_started and not refused:
                        self.assertEqual(done.stdout, b"", "crashed after it started")
                        limit += 4
                        continue
                    self.assertGreaterEqual(done.returncode, 0, "killed by a signal")
                    self.assertNotIn(b"Exception Terminate", done.stderr)
                    if done.returncode == 127 and LOADER_REFUSED.search(done.stderr):
                        self.assertIsNone(succeeded_at, "the loader refused after a success")
                        refused = True
                    elif done.returncode == 0:
                        got = lines(done.stdout)
                        self.assertEqual(got[-1], PROMPT)
                        self.assertEqual(done.stderr, b"")
                        succeeded_at = succeeded_at or limit
                    else:
                        self.assertEqual(done.returncode, 1, done)
                        self.assertRegex(done.stderr, ANY_REPORT)
                        if done.stdout:
                            self.assertEqual(lines(done.stdout)[0], BANNER)
                limit += 4

    @unix_only("the limit would fall on Wine itself")
    def test_zero_file_size_limit_is_a_failed_write(self):
        with tempfile.TemporaryDirectory() as folder:
            done = shell('ulimit -f 0; exec "$@" >"%s/out"' % folder)
            self.assertEqual(os.path.getsize(os.path.join(folder, "out")), 0)
        assert_report(self, done, errors={errno.EFBIG})


def connected_sockets():
    """A connected pair of stream sockets, the program's end and ours; no
    network is needed, nor a loopback interface that is up. A byte waits
    unread at our end, so that closing it resets the connection."""
    theirs, ours = socket.socketpair(socket.AF_UNIX, socket.SOCK_STREAM)
    theirs.sendall(b"x")
    return theirs, ours


@needs_local_lookup
class ProgramFile(unittest.TestCase):
    """The report names the program's file as it was started."""

    def start_copy(self, folder, name, stdin):
        copy = os.path.join(folder, name)
        shutil.copy2(PROGRAM, copy)
        return copy, start(self, LAUNCHER + [copy], stdin=stdin)

    @unix_only("Windows keeps a running program's file from being deleted")
    @unittest.skipIf(LAUNCHER and not WINDOWS,
                     "the emulator answers for the program's file itself")
    def test_file_deleted_or_replaced_during_the_wait(self):
        for case in ("deleted", "replaced"):
            with self.subTest(case), tempfile.TemporaryDirectory() as folder:
                theirs, ours = connected_sockets()
                with theirs:
                    copy, process = self.start_copy(folder, "localip-" + case, theirs)
                read_until(process.stdout.fileno(), PROMPT + b"\r\n",
                           time.monotonic() + TIMEOUT)
                if case == "deleted":
                    os.remove(copy)
                else:
                    newer = copy + ".new"
                    shutil.copy2(PROGRAM, newer)
                    os.replace(newer, copy)
                # Closed with a byte unread: the program's read fails.
                ours.close()
                done = subprocess.CompletedProcess(
                    process.args, process.wait(timeout=TIMEOUT), stderr=process.stderr.read())
                assert_report(self, done, "localip-" + case, errors={errno.ECONNRESET})

    @unix_only("Windows file names hold no control bytes")
    def test_file_name_with_control_bytes(self):
        """Each control byte of the name shows as '?', so that the report
        keeps its three lines; the bytes beside them, the blank and the
        '~', as they are."""
        with tempfile.TemporaryDirectory() as folder:
            copy = os.path.join(folder, "localip\r\nnext\x01\x1b\x7f\x1f \x7e")
            shutil.copy2(PROGRAM, copy)
            with open("/dev/full", "wb") as full:
                done = subprocess.run(LAUNCHER + [copy], stdin=subprocess.DEVNULL,
                                      stdout=full, stderr=subprocess.PIPE,
                                      timeout=TIMEOUT)
        assert_report(self, done, "localip??next???? ~")

    @unix_only("Linux marks a deleted program's file in its name")
    @unittest.skipIf(LAUNCHER, "the emulator answers for the program's file itself")
    def test_file_whose_name_ends_as_the_kernels_mark_of_a_deleted_one(self):
        """A file named so that its name ends with " (deleted)", which is
        still there, is named whole."""
        with tempfile.TemporaryDirectory() as folder:
            copy = os.path.join(folder, "localip (deleted)")
            shutil.copy2(PROGRAM, copy)
            with open("/dev/full", "wb") as full:
                done = subprocess.run([copy], stdin=subprocess.DEVNULL, stdout=full,
                                      stderr=subprocess.PIPE, timeout=TIMEOUT)
        assert_report(self, done, "localip (deleted)")

    def test_file_in_a_deep_folder_or_with_the_longest_name(self):
        """A path longer than the first buffers that are tried for it, and
        a name as long as a folder holds: the report is whole, its full
        stops and empty line too."""
        suffix = ".exe" if WINDOWS else ""
        cases = {"deep folder": (1500, "localip-deep" + suffix),
                 "longest name": (0, "localip-" + "n" * (255 - 8 - len(suffix)) + suffix)}
        for case, (depth, name) in cases.items():
            with self.subTest(case), tempfile.TemporaryDirectory() as folder:
                while len(folder) < depth:
                    folder = os.path.join(folder, "a-folder-with-a-long-name-" + "x" * 14)
                os.makedirs(folder, exist_ok=True)
                copy = os.path.join(folder, name)
                shutil.copy2(PROGRAM, copy)
                # Output to a full device: the first write fails.
                with open("/dev/full", "wb") as full:
                    done = subprocess.run(LAUNCHER + [copy], stdin=subprocess.DEVNULL,
                                          stdout=full, stderr=subprocess.PIPE,
                                          timeout=TIMEOUT)
                assert_report(self, done, name)


if __name__ == "__main__":
    main()
