"""A configure step that failed because its compiler was not found leaves
nothing behind that changes the next one: once the compiler is there, the
folder builds with the same flags as a folder that never failed, for the
default build type (Release, optimised), another one, and flags given on
the command line.

The compiler is the build's own, CXX, under a name of its own that the
PATH lacks at first, as clang++ is missing before clang is installed.
The environment gives CMAKE, the tool, and CXX."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NAME = "localip-test-c++"

CASES = [
    ("default build type", []),
    ("Debug", ["-DCMAKE_BUILD_TYPE=Debug"]),
    ("flags given", ["-DCMAKE_CXX_FLAGS=-DLOCALIP_GIVEN=1"]),
]


def configure(folder, options, path):
    return subprocess.run(
        [os.environ["CMAKE"], "-S", TOP, "-B", folder, "-DCMAKE_CXX_COMPILER=" + NAME,
         "-DBUILD_TESTING=OFF"] + options,
        env=dict(os.environ, PATH=path), capture_output=True, text=True, timeout=300)


def commands(folder):
    """Each compiled file's command, with the folder's name taken out."""
    with open(os.path.join(folder, "compile_commands.json")) as file:
        entries = json.load(file)
    return sorted((entry["file"], entry["command"].replace(folder, "BUILD"))
                  for entry in entries)


class FailedConfigure(unittest.TestCase):
    def test_next_configure_builds_as_a_fresh_folder_does(self):
        with tempfile.TemporaryDirectory() as work:
            tools = os.path.join(work, "tools")
            os.mkdir(tools)
            wrapper = os.path.join(tools, NAME)
            with open(wrapper, "w") as file:
                file.write('#!/bin/sh\nexec "%s" "$@"\n' % os.environ["CXX"])
            os.chmod(wrapper, 0o755)
            without = os.environ["PATH"]
            with_it = tools + os.pathsep + without
            for case, options in CASES:
                with self.subTest(case):
                    failed = os.path.join(work, case.replace(" ", "-"), "failed")
                    fresh = os.path.join(work, case.replace(" ", "-"), "fresh")
                    first = configure(failed, options, without)
                    self.assertNotEqual(first.returncode, 0, first.stdout)
                    self.assertIn(NAME, first.stderr)
                    again = configure(failed, options, with_it)
                    self.assertEqual(again.returncode, 0, again.stderr)
                    clean = configure(fresh, options, with_it)
                    self.assertEqual(clean.returncode, 0, clean.stderr)
                    self.assertEqual(commands(failed), commands(fresh))


if __name__ == "__main__":
    unittest.main(verbosity=2, argv=sys.argv[:1])
