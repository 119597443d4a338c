"""tools/lib/check-lookup, the report's look-up that the release checks
share, over this build's program and its own debugging information: the
report of a failed banner write leads to main at the banner's line; an
address off by any amount, or a program that does not fail, is refused,
saying what it got. The environment gives LOCALIP, the program."""

import os
import shutil
import subprocess
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(TOP, "tools", "lib", "check-lookup")
PROGRAM = os.environ.get("LOCALIP", "")


@unittest.skipUnless(shutil.which("addr2line"), "addr2line is not installed (Debian package binutils)")
@unittest.skipUnless(os.path.isfile(PROGRAM), "LOCALIP names no program")
class CheckLookup(unittest.TestCase):
    def check(self, base, *command):
        return subprocess.run([CHECK, "addr2line", PROGRAM, str(base), *(command or [PROGRAM])],
                              capture_output=True, text=True, timeout=60)

    def test_the_report_leads_to_the_banners_line(self):
        done = self.check(0)
        if "??" in done.stderr:
            self.skipTest("the program has no line information: " + done.stderr)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertRegex(done.stdout, r"^lookup: .*localip reports [0-9A-F]{8,} on a failed banner "
                                      r"write; addr2line -f -e localip names: main .*src/main\.cpp:\d+")

    def test_what_does_not_lead_there_is_refused(self):
        for case, base, command, said in (
                ("an address off by 16 bytes", 16, [], "not in main at src/main.cpp:"),
                ("a program that does not fail", 0, ["true"], "status 0"),
                ("no report", 0, ["sh", "-c", "exit 1"], "status 1, report: ")):
            with self.subTest(case):
                done = self.check(base, *command)
                self.assertEqual(done.returncode, 1, done.stdout)
                self.assertIn(said, done.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
