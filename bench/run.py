#!/usr/bin/env python3
"""Measures localip against the tools a user runs instead, and against a
minimal C program that does the same job, on this machine, in one run.

For each program: the instructions of the whole process, counted by
callgrind (the same from run to run), and the peak resident memory that
/usr/bin/time -v reports, both with the addresses fixed (setarch -R, the
same from run to run) and as users run it, with the addresses random
(the median of many runs: single runs spread over some 200 KiB, as the
kernel maps the C library's pages in blocks of 64 KiB).

Exits 1 when a build of localip breaks its budget: at most 1.0 times
the instructions of `hostname -i` and 1.15 times the reference's, and a
median peak memory no higher than that of `hostname -i`, within one
64 KiB block: closer than that the figure cannot tell two programs apart.

usage: bench/run.py BUILD_DIR NAME=LOCALIP...
  e.g. bench/run.py build "localip, GCC=build/localip"
"""

import os
import re
import socket
import statistics
import subprocess
import sys
import tempfile

MEMORY_RUNS = 61
BUDGET_INSTRUCTIONS_HOSTNAME = 1.0
BUDGET_INSTRUCTIONS_REFERENCE = 1.15
MEMORY_RESOLUTION_KIB = 64


def instructions(command):
    with tempfile.TemporaryDirectory() as folder:
        done = subprocess.run(
            ["valgrind", "--tool=callgrind",
             "--callgrind-out-file=" + os.path.join(folder, "out")] + command,
            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.PIPE, check=True)
    match = re.search(rb"Collected : ([0-9]+)", done.stderr)
    if not match:
        sys.exit("callgrind gave no count for %s" % command)
    return int(match[1])


def peak_memory(command, fixed_addresses=False):
    """Peak resident memory in KiB, from one run."""
    if fixed_addresses:
        command = ["setarch", "-R"] + command
    done = subprocess.run(["/usr/bin/time", "-v"] + command,
                          stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                          stderr=subprocess.PIPE, check=True)
    match = re.search(rb"Maximum resident set size \(kbytes\): ([0-9]+)", done.stderr)
    return int(match[1])


def main():
    if len(sys.argv) < 3 or not all("=" in build for build in sys.argv[2:]):
        sys.exit(__doc__)
    build = sys.argv[1]
    builds = dict(argument.split("=", 1) for argument in sys.argv[2:])
    reference = os.path.join(build, "bench-reference")
    source = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference.c")
    subprocess.run(["cc", "-O2", "-o", reference, source], check=True)

    host = socket.gethostname()
    programs = {name: [path] for name, path in builds.items()}
    programs.update({
        "hostname -i": ["hostname", "-i"],
        "getent ahostsv4 " + host: ["getent", "ahostsv4", host],
        "reference (C, stdio)": [reference],
    })
    counts = {name: instructions(command) for name, command in programs.items()}
    fixed = {name: peak_memory(command, True) for name, command in programs.items()}
    samples = {name: [] for name in programs}
    for _ in range(MEMORY_RUNS):  # interleaved, so that all see the same machine
        for name, command in programs.items():
            samples[name].append(peak_memory(command))
    memory = {name: statistics.median(values) for name, values in samples.items()}

    base, floor = counts["hostname -i"], counts["reference (C, stdio)"]
    base_fixed, base_memory = fixed["hostname -i"], memory["hostname -i"]
    print("| program | instructions | vs hostname -i | vs reference "
          "| peak KiB, fixed addresses | vs hostname -i "
          "| peak KiB, median of %d | vs hostname -i |" % MEMORY_RUNS)
    print("|---|---:|---:|---:|---:|---:|---:|---:|")
    for name in programs:
        print("| %s | %d | %.3fx | %.3fx | %d | %.3fx | %d | %.3fx |" % (
            name, counts[name], counts[name] / base, counts[name] / floor,
            fixed[name], fixed[name] / base_fixed,
            memory[name], memory[name] / base_memory))

    broken = []
    for name in builds:
        if counts[name] > BUDGET_INSTRUCTIONS_HOSTNAME * base:
            broken.append("%s: instructions above %.2fx hostname -i"
                          % (name, BUDGET_INSTRUCTIONS_HOSTNAME))
        if counts[name] > BUDGET_INSTRUCTIONS_REFERENCE * floor:
            broken.append("%s: instructions above %.2fx the reference"
                          % (name, BUDGET_INSTRUCTIONS_REFERENCE))
        if memory[name] > base_memory + MEMORY_RESOLUTION_KIB:
            broken.append("%s: median peak memory above hostname -i by more than %d KiB"
                          % (name, MEMORY_RESOLUTION_KIB))
    if broken:
        print("budget broken: " + "; ".join(broken))
        return 1
    print("budget kept")
    return 0


if __name__ == "__main__":
    sys.exit(main())
