"""LOCALIP_REQUIRE_ENVIRONMENT=1 turns the end-to-end cases that would
skip for want of what the machine could have (here: man, missing from a
PATH of the test's own) into failures that give the reason; a case that
skips for what the build is (no allocation counter) stays skipped; and
without the switch, both skip.

The environment gives LOCALIP, the program, as for the end-to-end
tests."""

import os
import subprocess
import sys
import tempfile
import unittest

E2E = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e")

CASES = [
    # case, module, the switch, pytest's status, what its summary says
    ("a missing tool", "test_man_page.py", None, 0, "SKIPPED"),
    ("a missing tool, required", "test_man_page.py", "1", 1,
     "LOCALIP_REQUIRE_ENVIRONMENT is set, and this case lacks what the machine could have: "
     "man is not installed (Debian package man-db)"),
    ("the build's own lack, required", "test_allocations.py", "1", 0,
     "no allocation counter for this build"),
]


def path_without(target, name):
    """A folder of links to the PATH's programs but name."""
    os.mkdir(target)
    for folder in os.environ["PATH"].split(os.pathsep):
        if os.path.isdir(folder):
            for entry in os.listdir(folder):
                link = os.path.join(target, entry)
                if entry != name and not os.path.lexists(link):
                    os.symlink(os.path.join(folder, entry), link)
    return target


class RequireEnvironment(unittest.TestCase):
    def test_a_skip_for_a_lack_of_the_machine_fails(self):
        with tempfile.TemporaryDirectory() as work:
            path = path_without(os.path.join(work, "bin"), "man")
            for case, module, switch, status, said in CASES:
                with self.subTest(case):
                    environment = dict(os.environ, PATH=path, LOCALIP_ALLOCATION_COUNTER="",
                                       PYTHONDONTWRITEBYTECODE="1")
                    environment.pop("LOCALIP_REQUIRE_ENVIRONMENT", None)
                    if switch:
                        environment["LOCALIP_REQUIRE_ENVIRONMENT"] = switch
                    run = subprocess.run(
                        [sys.executable, "-m", "pytest", "-p", "no:cacheprovider",
                         os.path.join(E2E, module)], cwd=work, env=environment,
                        capture_output=True, text=True, timeout=300)
                    self.assertEqual(run.returncode, status, run.stdout + run.stderr)
                    self.assertIn(said, run.stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2, argv=sys.argv[:1])
