"""The man page, rendered as man shows it at several widths, shows the
lines that the program prints exactly: no blank stretched, no line broken
inside them."""

import os
import shutil
import subprocess
import unittest

from localip_run import (BANNER, HEADER, NO_ADDRESS, PROMPT, TIMEOUT, expected_lines,
                         main)

PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "docs",
                    "localip.1")
VERSION = os.environ.get("LOCALIP_VERSION", "")
WIDTHS = (60, 80, 200)

# The lines that the page quotes, each as the program prints it: in the
# list of lines, in running text, and in the failure report.
QUOTED = [BANNER, HEADER, PROMPT, NO_ADDRESS, b"gethostbyname: 00000000",
          b"in_addr: 101007F", b"Exception IOError in module localip at 55D695DFBBD0.",
          b"I/O error 28."]
# The example run, line by line.
EXAMPLE = expected_lines(b"PC1", b"gethostbyname: 0040FE10", "10.0.0.200")


def render(width):
    """The page as man shows it in a terminal of width columns, as text."""
    environment = dict(os.environ, MANWIDTH=str(width), LC_ALL="C", MANPAGER="cat",
                       PAGER="cat")
    environment.pop("MANOPT", None)
    done = subprocess.run(["man", "-l", PAGE], capture_output=True, env=environment,
                          timeout=TIMEOUT)
    # Where the banner is wider than the page, it stands out past the
    # margin whole, and the formatter says so.
    warnings = [line for line in done.stderr.splitlines() if b"can't break line" not in line]
    assert done.returncode == 0 and not warnings, done.stderr
    return [line.strip() for line in done.stdout.splitlines()]


@unittest.skipUnless(shutil.which("man"), "man is not installed")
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

    def test_footer_names_the_version(self):
        self.assertIn(("localip " + VERSION).encode(), render(80)[-1])


if __name__ == "__main__":
    main()
