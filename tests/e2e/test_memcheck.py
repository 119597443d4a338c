"""The real program under valgrind's memcheck: no memory errors and no
leaks on a normal run, on a run whose host name resolves to nothing, and on
a run whose first write fails."""

import os
import subprocess
import unittest

import namespaces
from localip_run import COMMAND, LAUNCHER, STATIC, TIMEOUT, main, missing_tools, needs_local_lookup

SUPPRESSIONS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                            "valgrind.supp")
MEMCHECK = ["valgrind", "--quiet", "--error-exitcode=99", "--leak-check=full",
            "--show-leak-kinds=all", "--errors-for-leak-kinds=all",
            "--suppressions=" + SUPPRESSIONS]
MISSING = namespaces.why_missing()


@unittest.skipIf(LAUNCHER, "valgrind runs native programs only")
@unittest.skipIf(STATIC, "a static program: valgrind cannot put its own allocator in place of "
                         "the one linked in, so memcheck sees no heap and no leak")
@unittest.skipIf(missing_tools("valgrind"), missing_tools("valgrind"))
class Memcheck(unittest.TestCase):
    def assertClean(self, done, status):
        report = done.stderr.decode(errors="replace")
        self.assertNotEqual(done.returncode, 99, report)
        self.assertEqual(done.returncode, status, report)
        self.assertNotIn("==", report)  # --quiet: valgrind says nothing when clean

    @needs_local_lookup
    def test_normal_run(self):
        done = subprocess.run(MEMCHECK + COMMAND, input=b"\n",
                              capture_output=True, timeout=TIMEOUT)
        self.assertClean(done, 0)

    @unittest.skipIf(MISSING, MISSING)
    def test_unresolvable_host(self):
        done = namespaces.run_as("no-such-host-anywhere", "127.0.0.1 localhost\n",
                                 MEMCHECK + COMMAND)
        self.assertClean(done, 0)
        self.assertIn(b"gethostbyname: 00000000\r\n", done.stdout)

    def test_failing_write(self):
        with open("/dev/full", "wb") as full:
            done = subprocess.run(MEMCHECK + COMMAND, input=b"", stdout=full,
                                  stderr=subprocess.PIPE, timeout=TIMEOUT)
        # The program's own report is all that standard error holds.
        report = done.stderr.decode(errors="replace")
        self.assertEqual(done.returncode, 1, report)
        self.assertTrue(report.startswith("Exception IOError"), report)
        self.assertNotIn("==", report)


if __name__ == "__main__":
    main()
