"""The table of legs and tasks and the scripts that read it, over a table of
the test's own: tools/lib/table gives each row's legs by kind, preset,
packages and probes; tools/lib/missing names what a row's probes do not
find (a program, a path, a Python module), each with its package, and
with --need the command that installs it; tools/lib/need stops a tool
that lacks a program, naming its package and row; tools/setup prints the one
command that installs every package of the names given, and installs
with apt-get (stand-ins here, as root) without ever removing a package:
where apt-get would remove one, that name's packages are left out."""

import os
import shlex
import unittest

from fixture import Project

TABLE = """# a comment, and an empty line

every   every   -        tool-a=sh tool-b
first   own     first    pkg-one=sh,/bin/sh pkg-two=/no/such/path
second  foreign second   pkg-three=no-such-program-here pkg-four:armhf
third   own     -        pkg-five=import:no_such_module_here
clash   foreign -        pkg-six
"""

SCRIPTS = ["tools/setup", "tools/lib/table", "tools/lib/missing", "tools/lib/find-python",
           "tools/lib/need", "tools/lib/signals"]


class Table(unittest.TestCase):
    def setUp(self):
        self.project = Project(self, SCRIPTS, TABLE)

    def table(self, *arguments):
        done = self.project.run("tools/lib/table", *arguments)
        return done.returncode, done.stdout.splitlines()

    def test_each_query_reads_every_field_of_its_row(self):
        for arguments, expected in (
                (("names", "own"), ["first", "third"]),
                (("names", "own", "foreign"), ["first", "second", "third", "clash"]),
                (("names", "every"), ["every"]),
                (("preset", "second"), ["second"]),
                (("preset", "third"), ["-"]),
                (("packages", "every"), ["tool-a", "tool-b"]),
                (("packages", "second"), ["pkg-three", "pkg-four:armhf"]),
                (("probes", "first"), ["pkg-one sh", "pkg-one /bin/sh", "pkg-two /no/such/path"]),
                (("probes", "every"), ["tool-a sh"])):
            with self.subTest(arguments=arguments):
                self.assertEqual(self.table(*arguments), (0, expected))

    def test_a_name_not_in_the_table_fails(self):
        done = self.project.run("tools/lib/table", "packages", "fourth")
        self.assertEqual(done.returncode, 2)
        self.assertIn("no leg or task fourth", done.stderr)

    def test_missing_names_each_probe_not_found_with_its_package(self):
        for names, expected in (
                (("every",), ""),
                (("first",), "/no/such/path (pkg-two)"),
                (("every", "second"), "no-such-program-here (pkg-three)"),
                (("third",), "a Python 3 with no_such_module_here (pkg-five)")):
            with self.subTest(names=names):
                done = self.project.run("tools/lib/missing", *names)
                self.assertEqual((done.returncode, done.stdout.strip()), (0, expected))

    def test_missing_with_need_fails_with_the_command_that_installs(self):
        self.project.stand_in("dpkg-query", "exit 1")
        self.project.stand_in("dpkg", "exit 0")
        done = self.project.run("tools/lib/missing", "--need", "first")
        self.assertEqual(done.returncode, 1)
        self.assertEqual(done.stderr.splitlines(), [
            "missing: /no/such/path (pkg-two)",
            "to install: apt-get install pkg-one pkg-two"])


class Need(unittest.TestCase):
    def test_a_missing_program_is_named_with_its_package_and_row(self):
        project = Project(self, SCRIPTS, TABLE)
        for programs, status, said in (
                (["sh"], 0, ""),
                (["sh", "no-such-program-here"], 1,
                 "a-tool: no-such-program-here is not installed (Debian package pkg-three; "
                 "tools/setup second)\n"),
                (["sh", "cat"], 2, "a-tool: cat is the probe of no row of tools/packages.txt\n")):
            with self.subTest(programs=programs):
                done = project.run("tools/lib/need", "a-tool", *programs)
                self.assertEqual((done.returncode, done.stderr), (status, said))


class Setup(unittest.TestCase):
    def setUp(self):
        self.project = Project(self, SCRIPTS, TABLE)
        self.log = os.path.join(self.project.top, "apt-get.log")
        # Nothing installed, armhf not yet known, and root.
        self.project.stand_in("dpkg-query", "exit 1")
        self.project.stand_in("dpkg", 'echo "dpkg $*" >>%s' % shlex.quote(self.log))
        self.project.stand_in("id", "echo 0")

    def apt_get(self, removes):
        """apt-get: logs each call; its plan (-s) removes REMOVES where
        pkg-six is among the packages."""
        self.project.stand_in("apt-get", """echo "apt-get $*" >>%s
case "$*" in
    *-s*pkg-six*) for p in "$@"; do case $p in -*|install) ;; *) echo "Inst $p (1 Debian)";; esac; done
        echo "Remv %s [1]" ;;
    *-s*) for p in "$@"; do case $p in -*|install) ;; *) echo "Inst $p (1 Debian)";; esac; done ;;
    *install*) echo "Setting up x" ;;
esac""" % (shlex.quote(self.log), removes))
        self.project.stand_in("apt-cache", "exit 0")

    def calls(self):
        with open(self.log) as file:
            return [line.split() for line in file.read().splitlines()]

    def test_the_command_names_every_package_of_the_names(self):
        done = self.project.run("tools/setup", "--command", "every", "first", "second")
        self.assertEqual(done.stdout.strip(),
                         "dpkg --add-architecture armhf && apt-get update && apt-get install "
                         "tool-a tool-b pkg-one pkg-two pkg-three pkg-four:armhf")

    def test_installs_without_removing(self):
        self.apt_get(removes="gcc-multilib")
        done = self.project.run("tools/setup", "every", "first")
        self.assertEqual(done.returncode, 0, done.stderr)
        installs = [call for call in self.calls() if "install" in call and "-s" not in call]
        self.assertEqual(len(installs), 1, self.calls())
        self.assertIn("--no-remove", installs[0])
        self.assertEqual([word for word in installs[0] if not word.startswith("-")][2:],
                         ["tool-a", "tool-b", "pkg-one", "pkg-two"])

    def test_a_name_whose_packages_would_remove_one_is_left_out(self):
        self.apt_get(removes="gcc-multilib")
        done = self.project.run("tools/setup", "first", "clash")
        self.assertEqual(done.returncode, 1, done.stdout)
        self.assertIn("clash: not installed, as installing pkg-six would remove gcc-multilib",
                      done.stderr)
        installs = [call for call in self.calls() if "install" in call and "-s" not in call]
        self.assertEqual(len(installs), 1, self.calls())
        self.assertNotIn("pkg-six", installs[0])
        self.assertIn("pkg-one", installs[0])

    def test_conflicts_names_what_would_be_removed_and_nothing_else(self):
        self.apt_get(removes="gcc-multilib")
        for names, expected in ((("clash",), "gcc-multilib (it depends on one of those removed)"),
                                (("first",), "")):
            with self.subTest(names=names):
                done = self.project.run("tools/setup", "--conflicts", *names)
                self.assertEqual((done.returncode, done.stdout.strip()), (0, expected))
        # A package that apt-get cannot install at all is no conflict.
        self.project.stand_in("apt-get", 'echo "E: Unable to locate package pkg-six"; exit 100')
        done = self.project.run("tools/setup", "--conflicts", "clash")
        self.assertEqual((done.returncode, done.stdout), (0, ""))

    def test_nothing_is_installed_when_told_not_to(self):
        self.apt_get(removes="")
        done = self.project.run("tools/setup", "first", env={"LOCALIP_NO_INSTALL": "1"})
        self.assertEqual(done.returncode, 0)
        self.assertFalse(os.path.exists(self.log))


if __name__ == "__main__":
    unittest.main(verbosity=2)
