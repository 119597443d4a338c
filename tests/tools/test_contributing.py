"""CONTRIBUTING.md's maps are true of the tree: every file that its
"Changing something" names is there; its table of the tools names every
script of tools/ and tools/lib/, and only those; its table of targets
names every target of `make help`."""

import os
import re
import subprocess
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def read(*path):
    with open(os.path.join(TOP, *path), encoding="utf-8") as file:
        return file.read()


def section(text, heading):
    return text.split("\n## %s\n" % heading, 1)[1].split("\n## ", 1)[0]


def first_cells(text):
    return [re.findall(r"`([^`]+)`", line.split("|")[1]) for line in text.splitlines()
            if line.startswith("| `")]


class Contributing(unittest.TestCase):
    def setUp(self):
        self.guide = read("CONTRIBUTING.md")

    def test_the_files_that_changing_something_names_are_there(self):
        named = set(re.findall(r"`((?:src|tests|tools|cmake|docs|bench|\.ci)/[^`\s]+|"
                               r"[A-Za-z]+\.(?:md|json|txt))`",
                               section(self.guide, "Changing something")))
        self.assertTrue(named)
        for path in sorted(named):
            with self.subTest(path=path):
                self.assertTrue(os.path.exists(os.path.join(TOP, path)), path)

    def test_the_tools_table_names_every_script(self):
        listed = {name for cells in first_cells(section(self.guide, "The tools")) for name in cells}
        present = {os.path.join(folder, name) for folder in ("tools", "tools/lib")
                   for name in os.listdir(os.path.join(TOP, folder))
                   if os.path.isfile(os.path.join(TOP, folder, name))
                   and name != "packages.txt"}
        self.assertEqual(sorted(listed), sorted(present))

    def test_the_targets_table_names_every_target(self):
        helped = subprocess.run(["make", "-s", "--no-print-directory", "-C", TOP, "help"],
                                capture_output=True, text=True, check=True).stdout
        targets = {line.split()[0] for line in helped.splitlines() if line.strip()}
        table = section(self.guide, "Build and test")
        listed = {word.split()[1] if " " in word else "all"
                  for cells in first_cells(table) for word in cells if word.startswith("make")}
        self.assertEqual(sorted(targets - {"help"}), sorted(listed - {"help"}))


if __name__ == "__main__":
    unittest.main(verbosity=2)
