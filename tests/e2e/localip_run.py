"""Runs the real localip binary as a user would, and knows what it prints.

The program under test comes from the environment: LOCALIP is its path, and
LOCALIP_LAUNCHER, when set, a command put in front of it (an emulator), its
words quoted as the shell quotes them.
"""

import os
import re
import select
import shlex
import shutil
import socket
import struct
import subprocess
import sys
import time
import unittest

PROGRAM = os.environ.get("LOCALIP", "")
if not PROGRAM:
    sys.exit("set LOCALIP to the program to test")
# A path from here holds in any working folder a test runs the program in.
if os.sep in PROGRAM:
    PROGRAM = os.path.abspath(PROGRAM)
LAUNCHER = shlex.split(os.environ.get("LOCALIP_LAUNCHER", ""))
COMMAND = LAUNCHER + [PROGRAM]
PROGRAM_NAME = os.path.basename(PROGRAM)

# A Windows build, run under Wine: its lookup of the local host name is
# answered from the machine's interfaces, not from the resolver, and its
# handles are Wine's mapping of the Unix descriptors.
WINDOWS = PROGRAM.lower().endswith(".exe")


def elf_is_static(path):
    """Whether path is an ELF program without a loader (no PT_INTERP
    segment): a static one. None when it is no ELF file that can be read."""
    try:
        with open(path, "rb") as file:
            header = file.read(64)
            if header[:4] != b"\x7fELF":
                return None
            wide, order = header[4] == 2, "<" if header[5] == 1 else ">"
            if wide:
                offset, = struct.unpack_from(order + "Q", header, 32)
                size, count = struct.unpack_from(order + "HH", header, 54)
            else:
                offset, = struct.unpack_from(order + "I", header, 28)
                size, count = struct.unpack_from(order + "HH", header, 42)
            file.seek(offset)
            table = file.read(size * count)
    except (OSError, struct.error):
        return None
    kinds = [struct.unpack_from(order + "I", table, index * size)[0] for index in range(count)]
    return 3 not in kinds  # PT_INTERP


# Whether the program is static, and the C library that answers its
# lookups, whose answers differ: the build says it (LOCALIP_C_LIBRARY);
# for a program named alone, a static Linux program of this project is
# the musl one, a dynamic one the glibc one.
STATIC = not WINDOWS and bool(elf_is_static(PROGRAM))
C_LIBRARY = os.environ.get("LOCALIP_C_LIBRARY") or (
    "windows" if WINDOWS else "musl" if STATIC else "glibc")


def unix_only(reason):
    """Skips a test that a Windows build under Wine cannot show."""
    return unittest.skipIf(WINDOWS, "under Wine: " + reason)

def _packages_of_programs():
    """Each program that tools/packages.txt probes for, with its Debian
    package; empty where the table is not at hand."""
    table = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools",
                         "packages.txt")
    packages = {}
    try:
        with open(table, encoding="utf-8") as file:
            for line in file:
                fields = line.split()
                if not fields or fields[0].startswith("#"):
                    continue
                for need in fields[3:]:
                    package, _, probes = need.partition("=")
                    for probe in probes.split(","):
                        packages.setdefault(probe, package)
    except OSError:
        pass
    return packages


PACKAGES = _packages_of_programs()


# With LOCALIP_REQUIRE_ENVIRONMENT=1, a case that would skip for want of
# what the machine could have (a tool, namespaces, a hosts entry for its
# name) fails instead (conftest.py): for a testbed that must run every
# such case, as the package's autopkgtest. The reasons of such skips:
REQUIRE_ENVIRONMENT = os.environ.get("LOCALIP_REQUIRE_ENVIRONMENT") == "1"
ENVIRONMENT_REASONS = set()


def lacking(reason):
    """reason (None or a text), noted as a skip for want of what the
    machine could have."""
    if reason:
        ENVIRONMENT_REASONS.add(reason)
    return reason


def missing_tools(*tools):
    """Why a case that runs tools cannot run here, naming each missing one
    with its Debian package; None when every one is on the PATH."""
    missing = [tool for tool in tools if not shutil.which(tool)]
    if not missing:
        return None
    packages = sorted(set(PACKAGES[os.path.basename(tool)] for tool in missing
                          if os.path.basename(tool) in PACKAGES))
    said = "%s %s not installed" % (", ".join(missing), "is" if len(missing) == 1 else "are")
    if packages:
        said += " (Debian package%s %s)" % ("s" if len(packages) > 1 else "", ", ".join(packages))
    return lacking(said)


# Long enough for an emulator's start; only a hang ever reaches it.
# LOCALIP_E2E_TIMEOUT makes it shorter, for a quick loop.
TIMEOUT = float(os.environ.get("LOCALIP_E2E_TIMEOUT") or 120)

BANNER = b"An example program get the IP address of this computer. Used wsock32.dll."
HEADER = b"Called function: returned result"
PROMPT = b"Press enter to exit"
NO_ADDRESS = b"No. IP Address"

REPORT = re.compile(
    rb"\AException IOError in module (?P<module>[^\r\n]+) at (?P<address>[0-9A-F]{8,})\.\r\n"
    rb"I/O error (?P<error>-?[0-9]+)\.\r\n\r\n\Z")


def assert_report(test, done, module=PROGRAM_NAME, errors=None):
    """The finished run done (its returncode and stderr) failed with status
    1 and the I/O error report, which names module as the program's file
    and a code address; gives the error number, which must be one of
    errors when they are given."""
    test.assertEqual(done.returncode, 1, done)
    match = REPORT.match(done.stderr)
    test.assertIsNotNone(match, done.stderr)
    test.assertEqual(match["module"].decode(), module)
    test.assertNotEqual(match["address"], b"00000000")
    error = int(match["error"])
    if errors is not None:
        test.assertIn(error, errors)
    return error


def run(stdin=b"", arguments=(), **options):
    """Runs the program once; stdin is bytes, or a file object or descriptor."""
    if isinstance(stdin, bytes):
        options["input"] = stdin
    else:
        options["stdin"] = stdin
    options.setdefault("stdout", subprocess.PIPE)
    options.setdefault("stderr", subprocess.PIPE)
    return subprocess.run(COMMAND + list(arguments), timeout=TIMEOUT, **options)


def lines(output):
    """Splits output into CR LF lines; fails on a lone CR or LF."""
    assert output.endswith(b"\r\n"), output
    parts = output[:-2].split(b"\r\n")
    for part in parts:
        assert b"\r" not in part and b"\n" not in part, output
    return parts


def expected_lines(host_name, entry_line, address):
    """The eleven lines of a run that found address for host_name."""
    packed = socket.inet_aton(address)
    value = int.from_bytes(packed, "little")
    return [BANNER, b"", HEADER, b"", b"WSAStartup: 0",
            b"gethostname: 0 (host name: " + host_name + b")",
            entry_line, b"in_addr: %X" % value,
            b"inet_ntoa(in_addr): " + address.encode(), b"", PROMPT]


def read_until(descriptor, ending, deadline, shown=lambda seen: seen):
    """Reads descriptor until what it gave, as shown, ends with ending."""
    seen = b""
    while not shown(seen).endswith(ending):
        ready, _, _ = select.select([descriptor], [], [],
                                    max(deadline - time.monotonic(), 0))
        if not ready:
            raise AssertionError("no %r after %r" % (ending, seen))
        chunk = os.read(descriptor, 65536)
        if not chunk:
            raise AssertionError("ended after %r" % seen)
        seen += chunk
    return seen


def process_status(pid):
    """The fields of /proc/PID/stat after the program's name: its state
    first (b"S" asleep, b"T" stopped, ...)."""
    with open("/proc/%d/stat" % pid, "rb") as stat:
        return stat.read().rsplit(b")", 1)[1].split()


def processor_seconds(pid):
    """The processor time the process has used so far."""
    fields = process_status(pid)
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def assert_waits_idle(test, process):
    """The process is still running a second later, and has used next to
    no processor time meanwhile: it waits, it does not spin."""
    before = processor_seconds(process.pid)
    time.sleep(1.0)
    test.assertIsNone(process.poll(), "ended while it should wait")
    test.assertLess(processor_seconds(process.pid) - before, 0.1)


# The host name and hosts file that the tests give the program where the
# machine's own name is not in its hosts file (see conftest.py).
OWN_HOST_NAME = "localip-test-host"
OWN_HOSTS = "127.0.0.1 localhost\n127.0.1.1 %s\n" % OWN_HOST_NAME


def host_name_in_hosts_file():
    """Whether this host's name is in /etc/hosts, so a lookup stays local."""
    name = socket.gethostname()
    try:
        with open("/etc/hosts", encoding="latin-1") as hosts:
            for line in hosts:
                if name in line.split("#", 1)[0].split()[1:]:
                    return True
    except OSError:
        pass
    return False


def needs_local_lookup(test_class):
    """Skips tests whose run would ask a name server outside this machine:
    where this host's name is not in /etc/hosts and the module could not
    be run with a host name of its own (conftest.py)."""
    import namespaces  # which imports this module
    return unittest.skipUnless(
        host_name_in_hosts_file(),
        lacking("this host's name is not in /etc/hosts: a lookup would leave the machine, "
                "and the tests cannot give it a name of their own: "
                + str(namespaces.why_missing())),
    )(test_class)


def main():
    """Runs the calling module's tests by themselves, with unittest; the
    test command runs them with pytest (see tests/e2e/pytest.ini)."""
    unittest.main(verbosity=2)
