"""The configure step as those who build the program alone meet it: a
generator of several configurations builds Release when none is named,
and a machine without what the tests need (GoogleTest, a Python 3 with
pytest) either fails the configure, naming what is missing, or with
LOCALIP_TESTS_REQUIRED=OFF (the default on Windows itself) builds the
program with those tests left out and a warning that names them.

The environment gives CMAKE and CTEST, the tools, and CXX, the compiler."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def cmake(*arguments):
    return subprocess.run([os.environ["CMAKE"], *arguments], capture_output=True, text=True,
                          timeout=600)


def configure(folder, *options):
    return cmake("-S", TOP, "-B", folder, "-DCMAKE_CXX_COMPILER=" + os.environ["CXX"],
                 *options)


class MultiConfig(unittest.TestCase):
    @unittest.skipUnless(shutil.which("ninja"),
                         "ninja is not installed (Debian package ninja-build)")
    def test_builds_release_when_no_configuration_is_named(self):
        with tempfile.TemporaryDirectory() as folder:
            done = configure(folder, "-G", "Ninja Multi-Config", "-DBUILD_TESTING=OFF")
            self.assertEqual(done.returncode, 0, done.stderr)
            built = cmake("--build", folder, "--target", "localip")
            self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
            made = sorted(name for name in ("Release", "Debug", "RelWithDebInfo", "MinSizeRel")
                          if os.path.exists(os.path.join(folder, name, "localip")))
            self.assertEqual(made, ["Release"])


class WithoutWhatTheTestsNeed(unittest.TestCase):
    """GoogleTest hidden from CMake, and a Python 3 given that imports
    nothing but its own library (-S, no site folders)."""

    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.work)
        python = os.path.join(self.work, "python3")
        with open(python, "w") as file:
            file.write('#!/bin/sh\nexec "%s" -S "$@"\n' % sys.executable)
        os.chmod(python, 0o755)
        self.lacking = ["-DBUILD_TESTING=ON", "-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON",
                        "-DLOCALIP_GTEST_SOURCE=" + os.path.join(self.work, "none"),
                        "-DLOCALIP_E2E_PYTHON=" + python]

    def test_configure(self):
        cases = [
            ("required", "ON", False),
            ("left out", "OFF", True),
        ]
        for case, required, passes in cases:
            with self.subTest(case):
                folder = os.path.join(self.work, case.replace(" ", "-"))
                done = configure(folder, "-DLOCALIP_TESTS_REQUIRED=" + required, *self.lacking)
                self.assertEqual(done.returncode == 0, passes, done.stderr)
                if not passes:
                    self.assertIn("the unit tests need GoogleTest", done.stderr)
                    continue
                self.assertIn("the unit tests are left out: they need GoogleTest", done.stderr)
                self.assertIn("the end-to-end tests and the tools' tests are left out",
                              done.stderr)
                self.assertIn("imports pytest, pytest_subtests", done.stderr)
                built = cmake("--build", folder)
                self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
                self.assertTrue(os.path.exists(os.path.join(folder, "localip")))
                listed = subprocess.run([os.environ["CTEST"], "-N", "--test-dir", folder],
                                        capture_output=True, text=True, timeout=60)
                self.assertIn("Total Tests: 0", listed.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2, argv=sys.argv[:1])
