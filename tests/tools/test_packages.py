"""tools/packages.txt, the table of the legs and tasks that the test
command, the benchmark, the release files and CI read, and what else names
them say the same: each leg's preset is a configure, build and test preset
of CMakePresets.json, and every test preset a leg; CONTRIBUTING.md's table
of legs gives each leg's preset, folder and packages, its table of cases
the cases' packages, and an `apt-get install` line the packages of what
every leg needs and of each task; the README's install line is the row
readme, which tools/fresh-root installs too."""

import json
import os
import re
import sys
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def read(*path):
    with open(os.path.join(TOP, *path), encoding="utf-8") as file:
        return file.read()


def table():
    """name: (kind, preset, packages) for each row of tools/packages.txt."""
    rows = {}
    for line in read("tools", "packages.txt").splitlines():
        fields = line.split()
        if fields and not fields[0].startswith("#"):
            rows[fields[0]] = (fields[1], fields[2], [need.split("=")[0] for need in fields[3:]])
    return rows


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


def code_spans(cell):
    return re.findall(r"`([^`]*)`", cell)


def install_lines(text):
    return [sorted(line.split()) for line in
            re.findall(r"`apt-get install ([^`]*)`", text.replace("\n", " "))]


class Packages(unittest.TestCase):
    def setUp(self):
        self.rows = table()
        self.legs = {name: row for name, row in self.rows.items() if row[0] in ("own", "foreign")}
        self.assertTrue(self.legs, "no legs in tools/packages.txt")

    def test_every_row_is_well_formed(self):
        for name, (kind, preset, packages) in self.rows.items():
            with self.subTest(name):
                self.assertIn(kind, ("every", "own", "foreign", "cases", "task"))
                self.assertTrue(packages)
                if kind not in ("own", "foreign"):
                    self.assertEqual(preset, "-")
                elif preset == "-":
                    self.assertTrue(os.access(os.path.join(TOP, "tools", name), os.X_OK),
                                    "a leg without a preset runs tools/" + name)

    def test_presets_are_the_legs(self):
        presets = json.loads(read("CMakePresets.json"))
        kinds = {kind: {preset["name"] for preset in presets[kind + "Presets"]
                        if not preset.get("hidden")}
                 for kind in ("configure", "build", "test")}
        with_preset = {preset for _, preset, _ in self.legs.values() if preset != "-"}
        for kind, names in kinds.items():
            with self.subTest(kind):
                self.assertLessEqual(with_preset, names)
        self.assertEqual(kinds["test"], with_preset, "test presets that are no leg, or legs without one")

    def test_guide_names_each_leg_as_the_table_does(self):
        presets = {preset["name"]: preset for preset in
                   json.loads(read("CMakePresets.json"))["configurePresets"]}
        guide = {row[0]: row for row in table_rows(read("CONTRIBUTING.md"), "leg")}
        self.assertEqual(sorted(guide), sorted(self.legs), "the legs of the guide's table")
        for name, (_, preset, packages) in self.legs.items():
            with self.subTest(name):
                where, needs = guide[name][1], guide[name][-1]
                self.assertEqual(sorted(code_spans(needs)[0].split()), sorted(packages))
                if preset == "-":
                    self.assertTrue(where.startswith("none"), where)
                else:
                    folder = presets[preset]["binaryDir"].replace("${sourceDir}/", "") + "/"
                    self.assertEqual(code_spans(where)[:2], [preset, folder])

    def test_guide_names_the_packages_of_the_cases_and_the_tasks(self):
        text = read("CONTRIBUTING.md")
        lines = install_lines(text)
        for name, (kind, _, packages) in self.rows.items():
            with self.subTest(name):
                if kind == "cases":
                    listed = set(" ".join(" ".join(code_spans(row[-1])) for row in
                                          table_rows(text, "cases")).split())
                    self.assertEqual(sorted(listed), sorted(set(packages)))
                elif kind in ("every", "task") and name != "readme":
                    self.assertIn(sorted(packages), lines,
                                  "no `apt-get install` line with the packages of " + name)

    def test_readme_install_line_is_the_row_readme(self):
        packages = sorted(self.rows["readme"][2])
        self.assertIn(packages, install_lines(read("README.md")))
        fresh_root = re.findall(r"apt-get install -y -q ([a-z0-9+. -]+?) >", read("tools", "fresh-root"))
        self.assertEqual([sorted(line.split()) for line in fresh_root], [packages])


if __name__ == "__main__":
    unittest.main(verbosity=2, argv=sys.argv[:1])
