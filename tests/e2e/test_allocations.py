"""The program takes nothing from the heap from the start of main on: not
on a normal run, and not on a failed write or read. What the C library
takes for its resolver is its own and is not counted.

The counter, preloaded into the real program, logs each allocation that
the program's own file makes, as the caller's offset in the file; the
test names the caller from the file's symbols."""

import os
import subprocess
import tempfile
import unittest

from localip_run import (LAUNCHER, PROGRAM, STATIC, TIMEOUT, lines, main, missing_tools,
                         needs_local_lookup, run)

COUNTER = os.environ.get("LOCALIP_ALLOCATION_COUNTER", "")
SANITIZED = os.environ.get("LOCALIP_SANITIZE") == "1"

def why_not_here():
    if STATIC:
        return "a static program: no loader preloads the counter into it"
    if not COUNTER:
        return "no allocation counter for this build"
    if LAUNCHER:
        return "the counter is preloaded into native programs only"
    if SANITIZED:
        return "the sanitizers take the allocation calls over"
    return missing_tools("addr2line")


def caller(offset):
    """The function of the program's file that holds offset."""
    done = subprocess.run(["addr2line", "-f", "-C", "-e", PROGRAM, "%#x" % (offset - 1)],
                          capture_output=True, check=True, timeout=TIMEOUT, text=True)
    return done.stdout.splitlines()[0]


@needs_local_lookup
@unittest.skipIf(why_not_here(), why_not_here())
class Allocations(unittest.TestCase):
    def allocations(self, **options):
        """Runs the program with the counter; gives the run and the
        functions that allocated, in order."""
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, "allocations")
            # LD_PRELOAD splits at spaces and colons, which the counter's
            # path may hold: it is named from its own folder instead, the
            # program's working folder.
            environment = dict(os.environ, LD_PRELOAD="./" + os.path.basename(COUNTER),
                               LOCALIP_ALLOCATION_LOG=log)
            done = run(env=environment, cwd=os.path.dirname(COUNTER), **options)
            # The counter makes the log at the start of main, allocation or not.
            self.assertTrue(os.path.exists(log), "the counter was not preloaded: %r" % done.stderr)
            with open(log) as file:
                calls = [line.split() for line in file]
        return done, [(call, caller(int(offset, 16))) for call, offset in calls]

    def test_normal_run_allocates_nothing(self):
        done, calls = self.allocations(stdin=b"\n")
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(len(lines(done.stdout)), 11)
        self.assertEqual(calls, [])

    def test_failure_allocates_nothing(self):
        with open("/dev/full", "wb") as full:
            cases = [
                ("failed write", {"stdout": full, "stdin": b""}),
                ("failed read", {"stdin": subprocess.DEVNULL, "preexec_fn": lambda: os.close(0)}),
            ]
            for case, options in cases:
                with self.subTest(case):
                    done, calls = self.allocations(**options)
                    self.assertEqual(done.returncode, 1, done.stderr)
                    self.assertTrue(done.stderr.startswith(b"Exception IOError"), done.stderr)
                    self.assertEqual(calls, [])


if __name__ == "__main__":
    main()
