"""The one list of release files (tools/lib/release-files) is what the
README offers its users: its table in "Getting it" names each file that
is no debug file, and no other, with the project's version; SHA256SUMS is
the list's last file, whose sums the README checks."""

import os
import re
import subprocess
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class ReleaseFiles(unittest.TestCase):
    def test_the_readmes_table_offers_every_file_but_the_debug_files(self):
        listed = subprocess.run([os.path.join(TOP, "tools", "lib", "release-files")],
                                capture_output=True, text=True, check=True).stdout.split()
        self.assertEqual(listed[-1], "SHA256SUMS")
        debug = re.compile(r"-dbgsym_|-debuginfo-|-debug\.")
        offered = [name for name in listed[:-1] if not debug.search(name)]
        with open(os.path.join(TOP, "README.md"), encoding="utf-8") as file:
            section = file.read().split("\n## Getting it\n", 1)[1].split("\n## ", 1)[0]
        table = re.findall(r"^\| `([^`]+)` \|", section, re.MULTILINE)
        self.assertEqual(sorted(table), sorted(offered))


if __name__ == "__main__":
    unittest.main(verbosity=2)
