"""tools/packages.txt, which the test command, the benchmark, the release
files and CI install from, and CONTRIBUTING.md's tables and install lines
name the same packages: each leg's in its row of the legs' table, the
optional cases' in their table, and every other task's (what every leg
needs, the benchmark's, the release files', CI's) in an
`apt-get install` line of its own."""

import os
import re
import sys
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def package_list():
    lists = {}
    with open(os.path.join(TOP, "tools", "packages.txt")) as file:
        for line in file:
            if line.strip() and not line.startswith("#"):
                name, packages = line.split(":", 1)
                lists[name] = packages.split()
    return lists


def guide():
    with open(os.path.join(TOP, "CONTRIBUTING.md")) as file:
        return file.read()


def table_rows(text, first_heading):
    """The cells of each row of the table whose first column is headed
    first_heading."""
    rows, inside = [], False
    for line in text.splitlines():
        if line.startswith("| %s |" % first_heading):
            inside = True
        elif inside and line.startswith("|"):
            if not line.startswith("|---"):
                rows.append([cell.strip() for cell in line.strip("|").split("|")])
        else:
            inside = False
    return rows


def first_code(cell):
    found = re.search(r"`([^`]*)`", cell)
    return found.group(1).split() if found else []


class Packages(unittest.TestCase):
    def test_guide_names_what_the_list_names(self):
        lists = package_list()
        text = guide()
        legs = {row[0]: first_code(row[-1]) for row in table_rows(text, "leg")}
        cases = sorted(set(package for row in table_rows(text, "cases")
                           for package in " ".join(re.findall(r"`([^`]*)`", row[-1])).split()))
        install_lines = [sorted(line.split()) for line in
                         re.findall(r"`apt-get install ([^`]*)`", text.replace("\n", " "))]
        self.assertTrue(legs, "no legs' table")
        for name, packages in lists.items():
            with self.subTest(name):
                if name in legs:
                    self.assertEqual(sorted(legs[name]), sorted(packages))
                elif name == "cases":
                    self.assertEqual(cases, sorted(set(packages)))
                else:
                    self.assertIn(sorted(packages), install_lines,
                                  "no `apt-get install` line with the packages of " + name)
        self.assertEqual(sorted(set(legs) - set(lists)), [], "legs that the list lacks")


if __name__ == "__main__":
    unittest.main(verbosity=2, argv=sys.argv[:1])
