"""The man page, rendered as man shows it at several widths, shows the
lines that the program prints exactly: no blank stretched, no line broken
inside them; it formats without a warning, and no name in SEE ALSO is
hyphenated."""

import os
import re
import subprocess
import unittest

from localip_run import (BANNER, HEADER, NO_ADDRESS, PROMPT, TIMEOUT, expected_lines, main,
                         missing_tools)

PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                    "localip.1")
# The build's version, or where no build gives it (the installed
# package's tests) the source's.
with open(os.path.join(os.path.dirname(PAGE), "..", "CMakeLists.txt"), encoding="utf-8") as cmake:
    VERSION = os.environ.get("LOCALIP_VERSION") or re.search(
        r"^project\(localip VERSION ([0-9.]+)", cmake.read(), re.MULTILINE).group(1)
# 79 and 80: the width of a terminal, and man's page one column narrower.
WIDTHS = (60, 79, 80, 200)

# The report's first line in the page's example, whose address
# test_failures holds to the release's build.
with open(PAGE, "rb") as page_file:
    REPORT_EXAMPLE = re.search(rb"Exception IOError in module localip at [0-9A-F]{8,}\.",
                               page_file.read()).group(0)
# The lines that the page quotes, each as the program prints it: in the
# list of lines, in running text, and in the failure report.
QUOTED = [BANNER, HEADER, PROMPT, NO_ADDRESS, b"gethostbyname: 00000000",
          b"in_addr: 101007F", REPORT_EXAMPLE, b"I/O error 28."]
# The example run, line by line.
EXAMPLE = expected_lines(b"pc1", b"gethostbyname: 7F3A5C2E1B60", "10.0.0.200")


def format_page(width):
    """man's run that formats the page for a terminal of width columns."""
    environment = dict(os.environ, MANWIDTH=str(width), LC_ALL="C", MANPAGER="cat",
                       PAGER="cat")
    environment.pop("MANOPT", None)
    return subprocess.run(["man", "-l", PAGE], capture_output=True, env=environment,
                          timeout=TIMEOUT)


def render(width):
    """The page as man shows it in a terminal of width columns, as text."""
    done = format_page(width)
    assert done.returncode == 0, done.stderr
    return [line.strip() for line in done.stdout.splitlines()]


def see_also_names():
    """The pages that SEE ALSO names, as name(section), from the source."""
    with open(PAGE, "rb") as file:
        source = file.read().split(b"\n.SH SEE ALSO\n", 1)[1]
    return [name + b"(" + section + b")" for name, section in
            re.findall(rb"^\.BR (?:\\%)?(\S+) \((\w+)\)", source, re.M)]


@unittest.skipIf(missing_tools("man"), missing_tools("man"))
class ManPage(unittest.TestCase):
    def test_quoted_lines_are_intact_at_every_width(self):
        for width in WIDTHS:
            rendered = render(width)
            for text in QUOTED:
                with self.subTest(width=width, line=text):
                    self.assertTrue(any(text in line for line in rendered),
                                    "%r not intact in the page at %d columns" % (text, width))

    def test_example_is_the_programs_lines(self):
        for width in WIDTHS:
            with self.subTest(width=width):
                rendered = render(width)
                start = rendered.index(b"$ localip") + 1
                self.assertEqual(rendered[start:start + len(EXAMPLE)], EXAMPLE)

    def test_formats_without_a_warning(self):
        for width in WIDTHS:
            with self.subTest(width=width):
                done = format_page(width)
                self.assertEqual((done.returncode, done.stderr), (0, b""))

    def test_names_in_see_also_are_whole(self):
        names = see_also_names()
        self.assertIn(b"nsswitch.conf(5)", names)
        for width in WIDTHS:
            rendered = render(width)
            section = rendered[rendered.index(b"SEE ALSO") + 1:]
            section = section[:section.index(b"")]
            words = b" ".join(section).replace(b",", b" ").split()
            with self.subTest(width=width):
                self.assertEqual(words, names)

    def test_footer_names_the_version(self):
        self.assertRegex(render(80)[-1], rb"(^|\s)localip %s(\s|$)" % re.escape(VERSION.encode()))


if __name__ == "__main__":
    main()
