#!/usr/bin/env python3
"""Measures localip against the tools a user runs instead, and against a
minimal C program that does the same job, on this machine, in one run.

Every program runs in the same small environment (ENVIRONMENT below, as
`env -i` gives it), so that the caller's variables, which the loader scans
at start, do not count. The C reference (bench/reference.c) is built by
the CMake build in BUILD_DIR, turned on there with LOCALIP_BENCH, so with
the flags that build gives the program: its build type's and its
hardening.

For each program: the instructions of the whole process, counted by
callgrind (the same from run to run), and the peak resident memory of the
program's own address space (VmHWM in /proc/PID/status, read while the
program is held at its exit with ptrace: what a launcher used before the
program was started is not in it), with the addresses fixed (the same
from run to run) and as users run it, with the addresses random (the
median of many runs: single runs spread over some 200 KiB, as the kernel
maps the C library's pages in blocks of 64 KiB); and, at the same moment,
the memory it wrote itself (Anonymous in smaps_rollup: its stack, heap,
and the pages of data and relocations it changed), which no other process
shares and which, unlike the pages it only reads, does not depend on what
else the machine has mapped or has not yet written to disk. Then, with a
10 MB line with no line feed as standard input from a file: the read calls
(syscr in /proc/PID/io: every read of the process, the loader's and the
resolver's too) and the time of each build of localip and of `head -n1`;
a run still reading after LONG_LINE_SECONDS is stopped, and shown as ">"
what it had reached.

Exits 1 when a build of localip breaks its budget: at most 0.95 times
the instructions of `hostname -i` and 1.02 times the reference's, a
median peak memory no higher than that of `hostname -i`, within one
64 KiB block (closer than that the figure cannot tell two programs
apart), and a file of at most 32 KiB. A static program (one without a
loader: the musl build) carries its C library in its file, and needs no
loader and no shared library at run time: its budget is at most 0.25
times the reference's instructions, a median peak memory of at most
256 KiB and a file of at most 96 KiB. The other figures, each program's
file size among them, are shown only.

usage: bench/run.py BUILD_DIR NAME=LOCALIP...
  e.g. bench/run.py build "localip, GCC=build/localip"
"""

import ctypes
import json
import os
import re
import shlex
import shutil
import signal
import socket
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ENVIRONMENT = {"PATH": "/usr/bin:/bin", "LANG": "C"}
MEMORY_RUNS = 61
BUDGET_INSTRUCTIONS_HOSTNAME = 0.95
BUDGET_INSTRUCTIONS_REFERENCE = 1.02
BUDGET_FILE_BYTES = 32 * 1024
MEMORY_RESOLUTION_KIB = 64
BUDGET_STATIC_INSTRUCTIONS_REFERENCE = 0.25
BUDGET_STATIC_PEAK_KIB = 256
BUDGET_STATIC_FILE_BYTES = 96 * 1024
LONG_LINE_BYTES = 10_000_000
LONG_LINE_SECONDS = 12

PTRACE_TRACEME = 0
PTRACE_CONT = 7
PTRACE_SETOPTIONS = 0x4200
PTRACE_O_TRACEEXEC = 0x10
PTRACE_O_TRACEEXIT = 0x40
PTRACE_O_EXITKILL = 0x100000
PTRACE_EVENT_EXEC = 4
PTRACE_EVENT_EXIT = 6
ADDR_NO_RANDOMIZE = 0x0040000

libc = ctypes.CDLL(None, use_errno=True)
libc.ptrace.restype = ctypes.c_long
libc.ptrace.argtypes = [ctypes.c_long, ctypes.c_long, ctypes.c_void_p, ctypes.c_void_p]
libc.personality.restype = ctypes.c_int
libc.personality.argtypes = [ctypes.c_ulong]


def is_static(path):
    """Whether the ELF program path has no loader (no PT_INTERP segment)."""
    with open(path, "rb") as file:
        header = file.read(64)
        wide, order = header[4] == 2, "<" if header[5] == 1 else ">"
        offset, = struct.unpack_from(order + ("Q" if wide else "I"), header, 32 if wide else 28)
        size, count = struct.unpack_from(order + "HH", header, 54 if wide else 42)
        file.seek(offset)
        table = file.read(size * count)
    return all(struct.unpack_from(order + "I", table, index * size)[0] != 3
               for index in range(count))


def figure(pattern, text, what, command):
    """The number that pattern finds in text; exits saying what could not
    be read, and from where, when it is not there."""
    match = re.search(pattern, text)
    if not match:
        sys.exit("bench: could not read %s of `%s`; it gave:\n%s"
                 % (what, " ".join(command), text.strip() or "(nothing)"))
    return int(match[1])


def instructions(command):
    with tempfile.TemporaryDirectory() as folder:
        done = subprocess.run(
            ["valgrind", "--tool=callgrind",
             "--callgrind-out-file=" + os.path.join(folder, "out")] + command,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE, env=ENVIRONMENT, check=True)
    return figure(r"Collected : ([0-9]+)", done.stderr.decode(errors="replace"),
                  "the instructions (callgrind's \"Collected\")", command)


def ptrace(request, pid, data=0):
    if libc.ptrace(request, pid, None, data) == -1:
        error = ctypes.get_errno()
        raise OSError(error, "ptrace %#x: %s" % (request, os.strerror(error)))


def run_held_at_exit(command, stdin=os.devnull, fixed_addresses=False, limit=None):
    """Runs command in ENVIRONMENT, its output thrown away, and holds it at
    its exit to read its /proc files. Returns those files' texts, the
    seconds from its start to its exit, and whether it got there within
    limit seconds (if not, the files are read while it runs, and it is
    killed)."""
    pid = os.fork()
    if pid == 0:
        try:
            os.dup2(os.open(stdin, os.O_RDONLY), 0)
            os.dup2(os.open(os.devnull, os.O_WRONLY), 1)
            if fixed_addresses:
                libc.personality(libc.personality(0xFFFFFFFF) | ADDR_NO_RANDOMIZE)
            ptrace(PTRACE_TRACEME, 0)
            os.execvpe(command[0], command, ENVIRONMENT)
        except OSError as error:
            print("bench: cannot run `%s`: %s" % (" ".join(command), error), file=sys.stderr)
        finally:
            os._exit(127)

    def read_proc():
        texts = {}
        for name in ("status", "smaps_rollup", "io"):
            with open("/proc/%d/%s" % (pid, name)) as file:
                texts[name] = file.read()
        return texts

    _, status = os.waitpid(pid, 0)  # stopped after its execve
    if not os.WIFSTOPPED(status):
        sys.exit("bench: `%s` did not start" % " ".join(command))
    started = time.monotonic()
    ptrace(PTRACE_SETOPTIONS, pid,
           PTRACE_O_TRACEEXEC | PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL)
    ptrace(PTRACE_CONT, pid)
    while True:
        waited, status = os.waitpid(pid, os.WNOHANG if limit else 0)
        if waited == 0:
            if time.monotonic() - started > limit:
                texts = read_proc()
                os.kill(pid, signal.SIGKILL)
                os.waitpid(pid, 0)
                return texts, time.monotonic() - started, False
            time.sleep(0.0005)
        elif not os.WIFSTOPPED(status):
            sys.exit("bench: `%s` ended without being held at its exit" % " ".join(command))
        elif status >> 8 == signal.SIGTRAP | PTRACE_EVENT_EXIT << 8:
            break
        elif status >> 8 == signal.SIGTRAP | PTRACE_EVENT_EXEC << 8:
            ptrace(PTRACE_CONT, pid)  # a launcher that starts the program
        else:  # a signal for the program: let it have it
            ptrace(PTRACE_CONT, pid, os.WSTOPSIG(status))
    seconds = time.monotonic() - started
    texts = read_proc()
    ptrace(PTRACE_CONT, pid)
    _, status = os.waitpid(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("bench: `%s` ended with status %d"
                 % (" ".join(command), os.waitstatus_to_exitcode(status)))
    return texts, seconds, True


def memory(command, fixed_addresses=False):
    """Peak resident and written memory in KiB, from one run."""
    texts, _, _ = run_held_at_exit(command, fixed_addresses=fixed_addresses)
    peak = figure(r"VmHWM:\s*([0-9]+) kB", texts["status"],
                  "the peak resident memory (VmHWM in /proc/PID/status)", command)
    written = figure(r"Anonymous:\s*([0-9]+) kB", texts["smaps_rollup"],
                     "the written memory (Anonymous in /proc/PID/smaps_rollup)", command)
    return peak, written


def long_line(command, path):
    """Read calls and seconds with path as standard input, each as text."""
    texts, seconds, finished = run_held_at_exit(command, stdin=path, limit=LONG_LINE_SECONDS)
    reads = figure(r"syscr:\s*([0-9]+)", texts["io"],
                   "the read calls (syscr in /proc/PID/io)", command)
    more = "" if finished else ">"
    return "%s%d" % (more, reads), "%s%.3f" % (more, seconds)


def build_reference(build):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    subprocess.run(["cmake", "-S", root, "-B", build, "-DLOCALIP_BENCH=ON"],
                   stdout=subprocess.DEVNULL, check=True)
    subprocess.run(["cmake", "--build", build, "--target", "bench-reference"],
                   stdout=subprocess.DEVNULL, check=True)
    return os.path.join(build, "bench", "bench-reference")


def reference_flags(build):
    """The reference's compile flags, as the build's compile_commands.json
    gives them."""
    with open(os.path.join(build, "compile_commands.json")) as file:
        for entry in json.load(file):
            if entry["file"].endswith(os.path.join("bench", "reference.c")):
                words = shlex.split(entry["command"])[1:]
                return " ".join(word for at, word in enumerate(words)
                                if word not in ("-o", "-c")
                                and words[at - 1] not in ("-o", "-c"))
    return "(not in compile_commands.json)"


def main():
    if len(sys.argv) < 3 or not all("=" in build for build in sys.argv[2:]):
        sys.exit(__doc__)
    build = sys.argv[1]
    builds = dict(argument.split("=", 1) for argument in sys.argv[2:])
    reference = build_reference(build)

    host = socket.gethostname()
    programs = {name: [os.path.abspath(path)] for name, path in builds.items()}
    programs.update({
        "hostname -i": ["hostname", "-i"],
        "getent ahostsv4 " + host: ["getent", "ahostsv4", host],
        "reference (C, stdio)": [os.path.abspath(reference)],
    })
    sizes = {name: os.path.getsize(shutil.which(command[0]))
             for name, command in programs.items()}
    counts = {name: instructions(command) for name, command in programs.items()}
    fixed = {name: memory(command, True) for name, command in programs.items()}
    samples = {name: [] for name in programs}
    for _ in range(MEMORY_RUNS):  # interleaved, so that all see the same machine
        for name, command in programs.items():
            samples[name].append(memory(command))
    peak = {name: statistics.median(p for p, _ in runs) for name, runs in samples.items()}
    written = {name: statistics.median(w for _, w in runs) for name, runs in samples.items()}

    base, floor = counts["hostname -i"], counts["reference (C, stdio)"]
    base_fixed, base_peak = fixed["hostname -i"][0], peak["hostname -i"]
    print("| program | file bytes | instructions | vs hostname -i | vs reference "
          "| peak KiB, fixed addresses | vs hostname -i "
          "| peak KiB, median of %d | vs hostname -i | written KiB, median |" % MEMORY_RUNS)
    print("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|")
    for name in programs:
        print("| %s | %d | %d | %.3fx | %.3fx | %d | %.3fx | %d | %.3fx | %d |" % (
            name, sizes[name], counts[name], counts[name] / base, counts[name] / floor,
            fixed[name][0], fixed[name][0] / base_fixed,
            peak[name], peak[name] / base_peak, written[name]))
    print()
    print("Each run with only PATH=%s LANG=%s; the reference compiled with %s"
          % (ENVIRONMENT["PATH"], ENVIRONMENT["LANG"], reference_flags(build)))

    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "line")
        with open(path, "wb") as file:
            file.write(b"x" * LONG_LINE_BYTES)
        print()
        print("| standard input: %d bytes, no line feed, from a file | read calls "
              "| seconds |" % LONG_LINE_BYTES)
        print("|---|---:|---:|")
        for name, command in list(programs.items())[:len(builds)] + [
                ("head -n1", ["head", "-n1"])]:
            print("| %s | %s | %s |" % ((name,) + long_line(command, path)))

    broken = []
    for name in builds:
        if is_static(programs[name][0]):
            if counts[name] > BUDGET_STATIC_INSTRUCTIONS_REFERENCE * floor:
                broken.append("%s: instructions above %.2fx the reference"
                              % (name, BUDGET_STATIC_INSTRUCTIONS_REFERENCE))
            if peak[name] > BUDGET_STATIC_PEAK_KIB:
                broken.append("%s: median peak memory above %d KiB"
                              % (name, BUDGET_STATIC_PEAK_KIB))
            if sizes[name] > BUDGET_STATIC_FILE_BYTES:
                broken.append("%s: file larger than %d KiB"
                              % (name, BUDGET_STATIC_FILE_BYTES // 1024))
            continue
        if counts[name] > BUDGET_INSTRUCTIONS_HOSTNAME * base:
            broken.append("%s: instructions above %.2fx hostname -i"
                          % (name, BUDGET_INSTRUCTIONS_HOSTNAME))
        if counts[name] > BUDGET_INSTRUCTIONS_REFERENCE * floor:
            broken.append("%s: instructions above %.2fx the reference"
                          % (name, BUDGET_INSTRUCTIONS_REFERENCE))
        if sizes[name] > BUDGET_FILE_BYTES:
            broken.append("%s: file larger than %d KiB" % (name, BUDGET_FILE_BYTES // 1024))
        if peak[name] > base_peak + MEMORY_RESOLUTION_KIB:
            broken.append("%s: median peak memory above hostname -i by more than %d KiB"
                          % (name, MEMORY_RESOLUTION_KIB))
    if broken:
        print("budget broken: " + "; ".join(broken))
        return 1
    print("budget kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
