"""A console write or read that fails: status 1 and the report, never a
signal, and nothing written before the failure lost."""

import errno
import contextlib
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

try:
    import resource
except ImportError:  # Windows itself, where Python has no resource limits
    resource = None

from localip_run import (COMMAND, LAUNCHER, PROGRAM, PROGRAM_NAME, PROMPT, REPORT, STATIC,
                         TIMEOUT, WINDOWS, assert_report, lines, main, missing_tools,
                         needs_local_lookup, read_until, run, unix_only)

# The error numbers each failure may give: errno values, or on Windows the
# GetLastError values (ERROR_DISK_FULL; ERROR_BROKEN_PIPE, ERROR_NO_DATA,
# ERROR_PIPE_NOT_CONNECTED, which Wine gives).
if WINDOWS:
    # (A closed descriptor becomes no handle at all: ERROR_INVALID_HANDLE.)
    ERRORS = {"full": {112}, "closed output": {6}, "broken pipe": {109, 232, 233}}
else:
    ERRORS = {
        "full": {errno.ENOSPC},
        "closed output": {errno.EBADF},
        "broken pipe": {errno.EPIPE},
        "closed input": {errno.EBADF},
        "write-only input": {errno.EBADF},
        "directory input": {errno.EISDIR},
    }


def run_shell(redirections, stdin=b""):
    """Runs the program through sh, which applies the redirections."""
    script = 'exec "$@" ' + redirections
    return subprocess.run(["sh", "-c", script, "sh", *COMMAND], input=stdin,
                          capture_output=True, timeout=TIMEOUT)


@needs_local_lookup
class ConsoleFailure(unittest.TestCase):
    def test_write_to_a_full_device(self):
        assert_report(self, run_shell(">/dev/full"), errors=ERRORS["full"])

    def test_write_to_closed_output(self):
        assert_report(self, run_shell(">&-"), errors=ERRORS["closed output"])

    def test_write_to_a_pipe_whose_reader_has_gone(self):
        reader, writer = os.pipe()
        os.close(reader)
        try:
            done = run(b"", stdout=writer)
        finally:
            os.close(writer)
        assert_report(self, done, errors=ERRORS["broken pipe"])

    @unix_only("Wine's errors for these reads are its own")
    def test_failed_reads_lose_no_output(self):
        with tempfile.TemporaryDirectory() as folder:
            cases = [
                ("closed input", "<&-"),
                ("write-only input", "0>/dev/null"),
                ("directory input", '<"' + folder + '"'),
            ]
            for case, redirections in cases:
                with self.subTest(case):
                    done = run_shell(redirections)
                    assert_report(self, done, errors=ERRORS[case])
                    got = lines(done.stdout)
                    self.assertEqual(len(got), 11)
                    self.assertEqual(got[-1], PROMPT)


def report_address(test, done):
    """The code address that the failed run's report gives."""
    assert_report(test, done)
    return int(REPORT.match(done.stderr)["address"], 16)


def elf_functions(program):
    """{name: (start, end)} of the functions in an ELF program's symbol
    table, with their addresses as the file gives them."""
    listing = subprocess.run(["readelf", "-sW", program], capture_output=True, check=True,
                             text=True, timeout=TIMEOUT).stdout
    functions = {}
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 8 and fields[3] == "FUNC" and fields[0].endswith(":"):
            start, size = int(fields[1], 16), int(fields[2], 0)
            functions[fields[7]] = (start, start + size)
    return functions


def windows_image_base(program):
    """The base that a Windows program's header asks to be loaded at."""
    import pefile  # the Windows leg's Python has it; the others need not
    return pefile.PE(program, fast_load=True).OPTIONAL_HEADER.ImageBase


def pe_function_at(program, address):
    """The name of the function that holds address (as the image base plus
    the distance from it) in a Windows program's symbol table."""
    listing = subprocess.run(["nm", "-n", program], capture_output=True, check=True,
                             text=True, timeout=TIMEOUT).stdout
    holder = None
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 3 and fields[1] in "Tt" and int(fields[0], 16) <= address:
            holder = fields[2]
    return holder


SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir, os.pardir, "src")

# The target's own addr2line, which reads the program's kind of file.
ADDR2LINE = os.environ.get("LOCALIP_ADDR2LINE") or "addr2line"
# The debug file that the build split off the program as the release's is
# (objcopy --only-keep-debug), where it makes one.
DEBUG_FILE = os.environ.get("LOCALIP_DEBUG_FILE", "")

# The lines of a run in the order they are written, each with the call
# that writes it: its source file, and which of that file's WriteLine
# calls it is, counted from 1.
WRITE_CALLS = [
    ("banner", "main.cpp", 1),
    ("empty line after the banner", "main.cpp", 2),
    ("header", "main.cpp", 3),
    ("empty line after the header", "main.cpp", 4),
    ("WSAStartup line", "address_query.cpp", 1),
    ("gethostname line", "address_query.cpp", 2),
    ("gethostbyname line", "address_query.cpp", 3),
    ("in_addr line", "address_query.cpp", 4),
    ("inet_ntoa line", "main.cpp", 5),
    ("empty line before the prompt", "main.cpp", 6),
    ("prompt", "main.cpp", 7),
]


def call_lines(file_name, routine):
    """The lines of each call of routine in a source file, in order: from
    the line that names it to the one that ends the statement."""
    with open(os.path.join(SOURCE, file_name), encoding="utf-8") as file:
        text = file.read().splitlines()
    calls = []
    for at, line in enumerate(text, 1):
        if routine + "(" in line and not line.lstrip().startswith("//"):
            end = at
            while not text[end - 1].rstrip().endswith(";"):
                end += 1
            calls.append(range(at, end + 1))
    return calls


def run_with_file_limit(limit, stdin):
    """Runs the program with its output to a file that may grow to limit
    bytes: a write past that fails (EFBIG; SIGXFSZ, which would end the
    run instead, is ignored)."""
    def limited():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE,
                           (limit, resource.getrlimit(resource.RLIMIT_FSIZE)[1]))
    with tempfile.TemporaryFile() as output:
        return subprocess.run(COMMAND, input=stdin, stdout=output, stderr=subprocess.PIPE,
                              preexec_fn=limited, timeout=TIMEOUT)


@contextlib.contextmanager
def wine_server_kept_up():
    """Under Wine: keeps one run of the program waiting at its prompt
    meanwhile, so that Wine's server, which outlives the last program for
    a while only, runs throughout; a program run with a file-size limit
    would otherwise start the server with the limit, and the server fails
    its own writes. Elsewhere does nothing."""
    if not WINDOWS:
        yield
        return
    waiting = subprocess.Popen(COMMAND, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    try:
        read_until(waiting.stdout.fileno(), PROMPT + b"\r\n", time.monotonic() + TIMEOUT)
        yield
    finally:
        waiting.communicate(b"\n", timeout=TIMEOUT)


def addr2line(program, address, tool="addr2line"):
    """What addr2line (or tool, another binutils' one) says of address in
    program: the routine, and the source file and line, or None when it
    cannot read the program."""
    done = subprocess.run([tool, "-f", "-e", program, "%#x" % address],
                          capture_output=True, text=True, timeout=TIMEOUT)
    said = done.stdout.splitlines()
    return said if done.returncode == 0 and len(said) == 2 else None


@needs_local_lookup
class ReportAddress(unittest.TestCase):
    """The report's address is the failing call's place in the program's
    image: the same on every run, and one that leads to the line."""

    def test_same_failure_gives_the_same_address_on_every_run(self):
        cases = {"failed write": ">/dev/full"}
        if not WINDOWS:  # under Wine a closed input becomes no handle at all
            cases["failed read"] = "<&-"
        for case, redirections in cases.items():
            with self.subTest(case):
                addresses = {report_address(self, run_shell(redirections)) for _ in range(3)}
                self.assertEqual(len(addresses), 1, ["%X" % a for a in addresses])

    @unittest.skipIf(missing_tools(ADDR2LINE), missing_tools(ADDR2LINE))
    @unittest.skipIf(resource is None, "no file-size limit here: Python's resource module is "
                     "POSIX's")
    def test_every_failing_call_is_placed_on_its_own_line(self):
        # Each line is written in one write: a file limited to the bytes
        # before the Nth line fails the Nth write.
        normal = run(b"\n")
        self.assertEqual(normal.returncode, 0, normal)
        written = lines(normal.stdout)
        self.assertEqual(len(written), len(WRITE_CALLS))
        calls = {name: call_lines(name, "WriteLine") for name in ("main.cpp", "address_query.cpp")}
        cases = []
        before = 0
        for line, (case, file_name, number) in zip(written, WRITE_CALLS):
            cases.append((case, lambda limit=before: run_with_file_limit(limit, b"\n"),
                          file_name, calls[file_name][number - 1]))
            before += len(line) + 2
        # A closed input: the read fails (under Wine, as no handle at all).
        cases.append(("read", lambda: run_shell("<&- >/dev/null"), "main.cpp",
                      call_lines("main.cpp", "ReadLine")[0]))
        base = windows_image_base(PROGRAM) if WINDOWS else 0
        with wine_server_kept_up():
            reports = [(case, failing_run(), file_name, span)
                       for case, failing_run, file_name, span in cases]
        # Looked up in the program, and in the debug file made from it as
        # the release's is, which a user of the release looks them up in:
        # that holds what the program holds.
        looked_in = [PROGRAM] + ([DEBUG_FILE] if DEBUG_FILE else [])
        program_has_lines = True
        for (case, done, file_name, span), where in (
                (report, where) for report in reports for where in looked_in):
            with self.subTest(case, file=os.path.basename(where)):
                address = base + report_address(self, done)
                said = addr2line(where, address, ADDR2LINE)
                self.assertIsNotNone(said, "%s cannot read %s" % (ADDR2LINE, where))
                routine, place = said
                source, _, number = place.rpartition(":")
                if where == PROGRAM:
                    program_has_lines = source != "??"
                if source == "??" and not program_has_lines:
                    self.skipTest("%s has no debugging information: %s places %#x nowhere"
                                  % (PROGRAM, ADDR2LINE, address))
                self.assertEqual(os.path.basename(source), file_name, (case, routine, place))
                self.assertIn(int(number.split()[0]), span, (case, routine, place))

    @unittest.skipIf(missing_tools("readelf", "nm", "addr2line"),
                     missing_tools("readelf", "nm", "addr2line"))
    def test_failed_banner_write_is_placed_in_main(self):
        address = report_address(self, run_shell(">/dev/full"))
        if WINDOWS:
            address += windows_image_base(PROGRAM)
            holder = pe_function_at(PROGRAM, address)
            if holder is None:
                # MSVC's linker keeps no symbol table in the program, but
                # in its PDB, which LLVM's addr2line reads.
                said = addr2line(PROGRAM, address, ADDR2LINE)
                self.assertIsNotNone(said, "neither nm nor %s names the functions of %s"
                                     % (ADDR2LINE, PROGRAM))
                holder = said[0]
            self.assertEqual(holder, "_main")
            return
        functions = elf_functions(PROGRAM)
        if "main" not in functions:
            self.skipTest("the program has no symbol table (stripped): where main lies "
                          "cannot be told")
        start, end = functions["main"]
        self.assertTrue(start <= address < end,
                        "%X is not in main, %X to %X" % (address, start, end))
        said = addr2line(PROGRAM, address, ADDR2LINE)
        if said is None:
            self.skipTest("%s cannot read %s" % (ADDR2LINE, PROGRAM))
        self.assertEqual(said[0], "main")
        # With the build's debugging information, the line of the call: the
        # first call of main's file that writes a line. The source's path
        # is the build's, which a packager's build may have mapped
        # elsewhere (-ffile-prefix-map): its file is this source's.
        source, _, number = said[1].rpartition(":")
        number = number.split()[0] if number.split() else ""
        if source == "??" or not number.isdigit():
            self.skipTest("%s has no line information: addr2line places %#x at %s"
                          % (PROGRAM, address, said[1]))
        self.assertEqual(os.path.basename(source), "main.cpp", said)
        self.assertIn(int(number), call_lines("main.cpp", "WriteLine")[0], said)


# Why the program under test is not the release's, code for code, or
# empty when it is (set by the build).
UNLIKE_RELEASE = os.environ.get(
    "LOCALIP_UNLIKE_RELEASE", "LOCALIP_UNLIKE_RELEASE is not set: whether this is the "
    "release's build is not known")

# The docs that show the report, with the example's first line, and the
# docs that look its address up with addr2line: the native one's, or
# MinGW-w64's, given the image base plus the address; for the static
# program, the README's lookup in its debug file, with no example report.
TOP = os.path.join(SOURCE, os.pardir)
DOCS = {name: os.path.join(TOP, *name.split("/"))
        for name in ("README.md", "docs/localip.1", "docs/windows-readme.txt")}
EXAMPLE_DOCS = ["docs/windows-readme.txt"] if WINDOWS else [] if STATIC else [
    "README.md", "docs/localip.1"]
LOOKUP_DOCS = ["README.md", "docs/windows-readme.txt"] if WINDOWS else ["README.md"] if STATIC else [
    "README.md", "docs/localip.1"]
EXAMPLE = re.compile(rb"Exception IOError in module [^\s]+ at [0-9A-F]{8,}\.")
LOOKUP = (re.compile(rb"mingw32\\?-addr2line [^\n]*? 0x([0-9A-F]{8})\b") if WINDOWS else
          re.compile(rb"(?<!-)addr2line [^\n]*?-x86_64-linux-musl/localip\.debug 0x([0-9A-F]{8})\b")
          if STATIC else
          re.compile(rb"(?<!-)addr2line (?![^\n]*-linux-musl/)[^\n]*? (?:0x)?([0-9A-F]{8})\b"))
REFRESH = "; tools/refresh-docs writes this build's address into the docs"


@needs_local_lookup
@unittest.skipIf(UNLIKE_RELEASE, UNLIKE_RELEASE)
class ReportExample(unittest.TestCase):
    """The docs' example of the report, and every addr2line line that looks
    its address up, are the release build's, for a failed banner write."""

    def test_docs_show_the_report_of_a_failed_banner_write(self):
        done = run_shell(">/dev/full")
        address = report_address(self, done)
        first_line = done.stderr.split(b"\r\n")[0]
        looked_up = (windows_image_base(PROGRAM) if WINDOWS else 0) + address
        for name in sorted(set(EXAMPLE_DOCS + LOOKUP_DOCS)):
            with self.subTest(name):
                with open(DOCS[name], "rb") as file:
                    text = file.read()
                if name in EXAMPLE_DOCS:
                    self.assertEqual(EXAMPLE.findall(text), [first_line], name + REFRESH)
                if name in LOOKUP_DOCS:
                    lookups = [int(found, 16) for found in LOOKUP.findall(text)]
                    self.assertTrue(lookups, "no addr2line line in " + name)
                    self.assertEqual(lookups, [looked_up] * len(lookups),
                                     "%s: the address looked up is not %#x%s"
                                     % (name, looked_up, REFRESH))


POSITION_DEPENDENT = os.environ.get("LOCALIP_POSITION_DEPENDENT", "")

# Rewrites of a program file after its link, as Nix, conda and AppImage
# builders make them with patchelf: each moves the file's segments.
REWRITES = {
    "a longer run path": ["--set-rpath", "/" + "x" * 300 + "/lib"],
    "one more needed library": ["--add-needed", "libm.so.6"],
}


def why_no_rewrite():
    """Why a rewritten program cannot be tried here, or None when it can."""
    if WINDOWS or LAUNCHER:
        return "patchelf's rewrites are tried on the native ELF program only"
    if STATIC:
        return ("a static program: it has no run path and no needed libraries, the "
                "entries that patchelf rewrites")
    if os.environ.get("LOCALIP_SANITIZE") == "1":
        return ("under the sanitizers: a needed library added in front of the "
                "AddressSanitizer run-time, which must come first, stops the program")
    missing = missing_tools("patchelf", "readelf")
    if missing:
        return missing
    if "main" not in elf_functions(PROGRAM):
        return PROGRAM + " has no symbol table (stripped): main cannot be found"
    return None


def elf_type(program):
    """The type of an ELF file as readelf names it: EXEC or DYN."""
    listing = subprocess.run(["readelf", "-hW", program], capture_output=True, check=True,
                             text=True, timeout=TIMEOUT).stdout
    return next(line.split()[1] for line in listing.splitlines()
                if line.strip().startswith("Type:"))


@needs_local_lookup
@unittest.skipIf(why_no_rewrite(), why_no_rewrite())
class RewrittenProgram(unittest.TestCase):
    """A program file rewritten after the link still gives the report, and
    an address in main: the loader's load bias, not a header in memory."""

    def test_rewritten_program_reports_an_address_in_main(self):
        programs = {"position-independent program": (PROGRAM, "DYN")}
        if POSITION_DEPENDENT:
            programs["position-dependent program"] = (POSITION_DEPENDENT, "EXEC")
        else:
            programs["position-dependent program"] = (None, "no position-dependent build of "
                                                      "the program here (LOCALIP_POSITION_DEPENDENT)")
        for (kind, (program, kind_type)), (rewrite, options) in (
                (item, rewrite) for item in programs.items() for rewrite in REWRITES.items()):
            with self.subTest(kind + ", " + rewrite):
                if program is None:
                    self.skipTest(kind_type)
                self.assertEqual(elf_type(program), kind_type)
                with tempfile.TemporaryDirectory() as folder:
                    copy = os.path.join(folder, PROGRAM_NAME)
                    shutil.copy2(program, copy)
                    subprocess.run(["patchelf", *options, copy], check=True, timeout=TIMEOUT)
                    done = subprocess.run(["sh", "-c", 'exec "$0" >/dev/full', copy],
                                          capture_output=True, timeout=TIMEOUT)
                    address = report_address(self, done)
                    start, end = elf_functions(copy)["main"]
                self.assertTrue(start <= address < end,
                                "%X is not in main, %X to %X" % (address, start, end))


if __name__ == "__main__":
    main()
