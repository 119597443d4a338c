"""tools/check-odd-callers, in a small checkout of its own whose make test
and ctest are stand-ins: it runs make test in a clone at an odd path, then
the tests under each odd condition of a caller, and fails when any of
them fails, naming which."""

import shutil
import subprocess
import unittest

from fixture import Project

# make test: the build folder, as the real one leaves it; fails where the
# caller says so.
MAKEFILE = """test:
\tmkdir -p build
\ttest -z "$$FAIL_MAKE"
"""

# ctest: fails under the condition that the caller names.
CTEST = """case "$FAIL_UNDER" in
    locale) [ "$LC_ALL" != C ] ;;
    environment) [ -z "$LOCALIP_PADDING_64" ] ;;
    tmpdir) case "$TMPDIR" in *"a temporary folder"*) exit 1 ;; esac ;;
esac"""


@unittest.skipUnless(shutil.which("git"), "git is not installed (Debian package git)")
class CheckOddCallers(unittest.TestCase):
    def setUp(self):
        self.project = Project(self, ["tools/check-odd-callers", "tools/lib/signals"], "")
        self.project.write("Makefile", MAKEFILE)
        self.project.stand_in("ctest", CTEST)
        git = ["git", "-c", "user.name=t", "-c", "user.email=t@t"]
        for command in (["init", "-q"], ["add", "Makefile", "tools"], ["commit", "-qm", "x"]):
            subprocess.run(git + command, cwd=self.project.top, check=True)

    def test_a_failing_caller_fails_and_is_named(self):
        for failing, env, line in (
                ("nothing", {}, None),
                ("make test", {"FAIL_MAKE": "1"}, "make test in the clone: FAILED"),
                ("the C locale", {"FAIL_UNDER": "locale"}, "the C locale: FAILED"),
                ("a large environment", {"FAIL_UNDER": "environment"},
                 "an environment of 64 KiB: FAILED"),
                ("a TMPDIR with a space", {"FAIL_UNDER": "tmpdir"},
                 "a TMPDIR with a space: FAILED")):
            with self.subTest(failing):
                # (From a caller of no odd condition itself, though these
                # tests run under each.)
                done = self.project.run("tools/check-odd-callers", env=dict(
                    env, TMPDIR="/tmp", LANG="C.UTF-8", LC_ALL=""))
                summary = done.stdout.rsplit("=== odd callers\n", 1)[1].splitlines()
                failed = [entry.strip() for entry in summary if entry.endswith("FAILED")]
                self.assertEqual(failed, [line] if line else [], done.stdout + done.stderr)
                self.assertEqual(done.returncode, 1 if line else 0, done.stdout + done.stderr)
                self.assertIn("  nothing written beside the clone: passed", summary)


if __name__ == "__main__":
    unittest.main(verbosity=2)
