"""The static program as released, stripped, with its debug file beside
it, as the debug tarball unpacks it: the debugging information is DWARF 4,
which the older tools of the systems that the static programs serve read;
valgrind reads it beside the program, and addr2line places the program's
report of a failed first write in main, on the banner's line."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

from localip_run import (LAUNCHER, PROGRAM, PROGRAM_NAME, STATIC, TIMEOUT, main, missing_tools,
                         needs_local_lookup)

# The build's release files: the stripped program and its debug file, in
# release/ beside the program (cmake/packaging.cmake).
RELEASED = os.path.join(os.path.dirname(PROGRAM), "release", PROGRAM_NAME)
ADDR2LINE = os.environ.get("LOCALIP_ADDR2LINE") or "addr2line"
SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "src")
# What valgrind 3.19 says of DWARF that it cannot read.
UNREADABLE = re.compile(r"unhandled dwarf2|debuginfo reader|orrupted debuginfo", re.I)


def why_not():
    if not STATIC:
        return ("not a static program: the packages' debug files are read by the tools of the "
                "system they are built for")
    if not os.path.isfile(RELEASED + ".debug"):
        return "no release/%s.debug beside the program: the build makes it" % PROGRAM_NAME
    return None


@unittest.skipIf(why_not(), why_not())
class DebugFile(unittest.TestCase):
    def setUp(self):
        # The program and its debug file, as the two tarballs unpack them.
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder)
        self.program = os.path.join(self.folder, PROGRAM_NAME)
        shutil.copy2(RELEASED, self.program)
        shutil.copy2(RELEASED + ".debug", self.program + ".debug")

    @unittest.skipIf(missing_tools("readelf"), missing_tools("readelf"))
    def test_every_unit_is_dwarf_4(self):
        dump = subprocess.run(["readelf", "--debug-dump=info,rawline", self.program + ".debug"],
                              capture_output=True, text=True, check=True, timeout=TIMEOUT).stdout
        units = re.findall(r"^ +Version: +(\d+)$", dump, re.M)
        lines = re.findall(r"^ +DWARF Version: +(\d+)$", dump, re.M)
        self.assertTrue(units and lines, dump[:2000])
        self.assertEqual(set(units) | set(lines), {"4"})

    @needs_local_lookup
    @unittest.skipIf(LAUNCHER, "valgrind runs native programs only")
    @unittest.skipIf(missing_tools("valgrind"), missing_tools("valgrind"))
    def test_valgrind_reads_it_beside_the_program(self):
        done = subprocess.run(["valgrind", "-v", "--error-exitcode=99", self.program],
                              input=b"\n", capture_output=True, timeout=TIMEOUT)
        said = done.stderr.decode(errors="replace")
        self.assertEqual(done.returncode, 0, said)
        self.assertIsNone(UNREADABLE.search(said), said)
        if "Considering " not in said:
            # (Newer valgrind, Debian 13's 3.24, reads a debug file only
            # once it needs one, which a clean run never does.)
            version = re.search(r"Using Valgrind-([0-9.]+)", said)
            self.skipTest("valgrind %s looked for no debug file in a run that needed none"
                          % (version.group(1) if version else "(of no known version)"))
        self.assertRegex(said, r"Considering %s \.\.\n--\d+--   \.\. CRC is valid"
                         % re.escape(self.program + ".debug"))

    @unittest.skipIf(missing_tools(ADDR2LINE), missing_tools(ADDR2LINE))
    def test_addr2line_places_the_report(self):
        with open("/dev/full", "wb") as full:
            done = subprocess.run(LAUNCHER + [self.program], input=b"", stdout=full,
                                  stderr=subprocess.PIPE, timeout=TIMEOUT)
        found = re.match(rb"Exception IOError in module \S+ at ([0-9A-F]{8,})\.", done.stderr)
        self.assertIsNotNone(found, done.stderr)
        place = subprocess.run([ADDR2LINE, "-C", "-f", "-e", self.program + ".debug",
                                "0x" + found.group(1).decode()], capture_output=True, text=True,
                               check=True, timeout=TIMEOUT).stdout.splitlines()
        with open(os.path.join(SOURCE, "main.cpp")) as file:
            banner = next(number for number, line in enumerate(file, 1) if "WriteLine(" in line)
        self.assertEqual(place[0], "main")
        self.assertRegex(place[1], r"(^|/)src/main\.cpp:%d( |$)" % banner)


if __name__ == "__main__":
    main()
