"""Every copy of the program's lines outside the program is the lines that
the end-to-end tests hold the program to: the README's example runs, the
Windows README's, the lines that the static programs' check expects
(tools/check-static-roots), and those that the benchmark's C reference prints
(bench/reference.c). An example's own values (the host's name, the host
entry's place, the address) are its own; its fixed lines, the in_addr
value that its address gives and the form of each line are the
program's."""

import os
import re
import shlex
import unittest

from localip_run import BANNER, HEADER, NO_ADDRESS, PROMPT, expected_lines, main

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def read(*path):
    with open(os.path.join(TOP, *path), "rb") as file:
        return file.read()


def example_run(shown):
    """The eleven lines of a run as an example shows them (its values
    read from its own lines), or the reason they are not that run."""
    if len(shown) != 11:
        return None
    host = re.fullmatch(rb"gethostname: 0 \(host name: (.*)\)", shown[5])
    address = re.fullmatch(rb"inet_ntoa\(in_addr\): ([0-9.]+)", shown[8])
    if not host or not address:
        return None
    return expected_lines(host.group(1), shown[6], address.group(1).decode())


class Examples(unittest.TestCase):
    def assertExampleRun(self, shown, where):
        self.assertEqual(shown, example_run(shown), where)
        self.assertRegex(shown[6], rb"\Agethostbyname: [0-9A-F]{8,}\Z", where)

    def test_the_readmes_example_runs_are_the_programs(self):
        readme = read("README.md").decode()
        blocks = re.findall(r"^```\n(?:\$ localip|C:\\localip>localip)\n(.*?)^```$", readme,
                            re.DOTALL | re.MULTILINE)
        self.assertEqual(len(blocks), 2, "the README's Linux and Windows example runs")
        for block in blocks:
            with self.subTest(block=block.splitlines()[5]):
                self.assertExampleRun(block.encode().splitlines(), "README.md")

    def test_the_windows_readmes_example_run_is_the_programs(self):
        text = read("docs", "windows-readme.txt").replace(b"\r\n", b"\n")
        start = text.index(b"  " + BANNER + b"\n")
        end = text.index(b"  " + PROMPT + b"\n", start)
        shown = [line[2:] for line in text[start:end + 2 + len(PROMPT)].split(b"\n")]
        self.assertExampleRun(shown, "docs/windows-readme.txt")

    def test_the_static_programs_check_expects_the_programs_lines(self):
        script = read("tools", "check-static-roots").decode()
        words = shlex.split(re.search(r"^expected=\$\(printf '%s\\r\\n' (.*?)\)$", script,
                                      re.DOTALL | re.MULTILINE).group(1).replace("\\\n", " "))
        hosts = re.search(r"^hosts=\$'(.*)'$", script, re.MULTILINE).group(1)
        self.assertIn(r"\n10.0.0.200 pc1\n", hosts)
        self.assertEqual([word.encode() for word in words],
                         expected_lines(b"pc1", b"gethostbyname: ADDRESS", "10.0.0.200"))

    def test_the_benchmarks_reference_prints_the_programs_lines(self):
        source = read("bench", "reference.c").decode()
        # Its strings, joined as the compiler joins them, and each
        # printf's form filled as the program's lines are.
        text = "".join(re.findall(r'"((?:[^"\\]|\\.)*)"', source))
        text = text.replace("\\r", "\r").replace("\\n", "\n")
        for line in (BANNER + b"\r\n\r\n" + HEADER + b"\r\n\r\n", b"WSAStartup: %d\r\n",
                     b"gethostname: %d (host name: %s)\r\n", b"gethostbyname: %08lX\r\n",
                     b"in_addr: %lX\r\n", b"inet_ntoa(in_addr): %s\r\n",
                     NO_ADDRESS + b"\r\n", b"\r\n" + PROMPT + b"\r\n"):
            with self.subTest(line=line):
                self.assertIn(line.decode(), text)


if __name__ == "__main__":
    main()
