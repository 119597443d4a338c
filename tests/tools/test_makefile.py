"""The Makefile hands BUILD and CMAKE_FLAGS on to its scripts as they were
given, a BUILD with a space and a quote too, over stand-ins of
the scripts and of cmake and ctest that print what they were given."""

import unittest

from fixture import Project

# Each stand-in prints its name and each argument in brackets.
PRINT = 'printf "%s" "$(basename "$0")"; for a in "$@"; do printf " [%s]" "$a"; done; echo'


class Makefile(unittest.TestCase):
    def setUp(self):
        self.project = Project(self, ["Makefile"], "")
        for script in ("tools/clean", "tools/lint", "tools/setup", "tools/lib/missing"):
            self.project.write(script, "#!/bin/sh\n%s\n" % PRINT, 0o755)
        self.project.write("tools/run-tests", "#!/bin/sh\necho \"run-tests [$BUILD] [$CMAKE_FLAGS]\"\n",
                           0o755)
        self.project.write("tools/lib/quiet", '#!/bin/sh\n"$@"\n', 0o755)
        for tool in ("cmake", "ctest"):
            self.project.stand_in(tool, PRINT)

    def make(self, *arguments):
        done = self.project.run("make", "--no-print-directory", "-s", *arguments)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout.splitlines()

    def test_build_and_flags_reach_the_scripts_as_given(self):
        build = "my build's folder"
        for target, expected in (
                ("test", ["run-tests [%s] [-DA=1 -DB=2]" % build]),
                ("clean", ["clean [%s]" % build]),
                ("lint", ["setup [legs] [native] [lint]", "missing [--need] [legs] [lint]",
                          "cmake [--preset] [native] [-B] [%s] [-DA=1] [-DB=2]" % build,
                          "lint [%s]" % build]),
                ("check", ["cmake [--preset] [native] [-B] [%s] [-DA=1] [-DB=2]" % build,
                           "cmake [--build] [%s] [--parallel] [2]" % build,
                           "ctest [--test-dir] [%s] [--label-exclude] [^(build|tools)$] "
                           "[--parallel] [2] [--output-on-failure] [--no-tests=error]" % build])):
            with self.subTest(target=target):
                self.assertEqual(
                    [line for line in self.make(target, "BUILD=" + build, "JOBS=2",
                                                "CMAKE_FLAGS=-DA=1 -DB=2")
                     if not line.startswith(("tools/", "ctest --test-dir", "BUILD="))],
                    expected)


if __name__ == "__main__":
    unittest.main(verbosity=2)
