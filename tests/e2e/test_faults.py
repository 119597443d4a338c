"""Faults injected into the program's system calls, one at a time, with
strace: every call the program makes from the start of main, at every
occurrence, each with the errors that kind of call can give.

Where the calls come from: a trace of a normal run (strace -f -k), not a
list of our own. The stacks that -k shows tell where main starts: the
first call with a frame of main in its stack is the first one swept.
musl's library has no unwind tables, so in the static program a stack
ends in the C library's routine that made the call: there main starts
at the first call that none of musl's start-up routines made.
Counting from execve, as strace's when=N does, the calls before it are
only counted, never faulted.

Each run ends, without a signal, within a bounded processor time, and
the program's output says what happened:
  - status 0 with the normal run's output;
  - or, after a fault in the calls behind the host name and the lookup
    (the resolver's own files and sockets), status 0 with the no-address
    run: the lines before the fault, then the failed call's line
    (gethostname: -1, or gethostbyname: 00000000), No. IP Address and the
    prompt;
  - otherwise status 1 with a well-formed report naming the injected
    error, and every line written before the fault kept (standard output
    a prefix of the normal run's, ending at a line's end; after a failed
    write, exactly the lines before it).
EINTR and EAGAIN on a console call never change the outcome. A hard
error on a console read, write or wait always ends in the report. EINTR
on the wait's read, and on its poll after an EAGAIN, stands for a signal
that interrupts the wait: with no handler installed, Linux restarts the
read by itself, so only an injected EINTR reaches the program's retry.

Calls that only appear once a fault was handled (the wait after EAGAIN,
the report's own calls after a failed write) are swept too, up to three
faults deep: each run with a console fault is traced, the calls it made
beyond those of the run it was derived from are faulted in turn. strace
holds one fault for each system call, so a call already faulted in a run
is not faulted again there (a failed write's report is not itself made
to fail in the same run; a failed read's is).

Short writes: strace's retval=K returns K without making the call, so
the K bytes are never written. The program, told they were, carries on
with the next byte: the output is then the normal one without those K
bytes at that write's offset, which shows that it resumed at the right
byte. Each write is shortened to 1 byte and to all but its last byte.
Reads are not given short counts: a faked count would hand the program
bytes that were never read, whatever its buffer held; the only count that
means the same as a real one is 0, the end of the input, which the other
end-to-end tests show.

Left out, and why:
  - the loader and the C library's start-up before main: no code of ours
    has run there; the loader answers most faults with status 127 and
    "error while loading shared libraries", some by crashing (a failure
    of its first mmap), which is not this program's to mend;
  - brk, mmap, munmap, mremap, mprotect, madvise: from main on only the C
    library's allocator makes them; glibc 2.36's name service crashes
    (SIGSEGV, SIGABRT) when malloc fails inside gethostbyname, a fault
    outside this program, and brk fails by handing back the old break,
    not an error number, which strace cannot fake. A run short of memory
    is tried with address-space limits by test_hostile.py;
  - futex: the kernel never fails a wake of a valid word, and glibc takes
    any other error there for a bug and aborts;
  - exit_group and exit: they never return, so nothing is left that could
    handle a fault.

The runs take place in namespaces of their own (see namespaces.py), with
a host name and hosts file of the test's and the resolver asked to use
files only, so that no fault sends a lookup off the machine. Standard
input is a file holding one line, then /dev/null (swept from where its
run leaves the first); standard output and error go to files. The runs
go in parallel; the totals, by how each run ended, go to standard error.
"""

import collections
import concurrent.futures
import difflib
import errno
import os
import re
import signal
import subprocess
import sys
import tempfile
import unittest

import namespaces
from localip_run import (C_LIBRARY, COMMAND, LAUNCHER, NO_ADDRESS, PROGRAM_NAME, PROMPT,
                         REPORT, assert_report, expected_lines, lacking, lines, main,
                         missing_tools)

SANITIZED = os.environ.get("LOCALIP_SANITIZE") == "1"
HOST_NAME = "PC1"
ADDRESS = "10.0.0.200"
HOSTS = "127.0.0.1 localhost\n%s %s\n" % (ADDRESS, HOST_NAME)
# The name the report gives when the system cannot tell the program's file.
BUILT_IN_NAME = "localip"

# A hang reaches the time limit; a spin, the processor time limit.
RUN_TIMEOUT = 60
PROCESSOR_LIMIT = 10
# Faults in a run at most: one, then one more in each call that handling
# a fault added.
DEPTH = 3

# Standard input of the runs: a line from a file, then none at all. The
# second is swept only from where its trace leaves the first's.
STDIN_VARIANTS = (("a line", b"\n"), ("no input", None))

LEFT_OUT = {
    "brk", "mmap", "munmap", "mremap", "mprotect", "madvise",
    "futex", "exit_group", "exit",
}
# Calls that carry the console's bytes, or wait for them: a hard error in
# one on the console must end in the report.
TRANSFERS = {"read", "write", "pread64", "pwrite64", "readv", "writev",
             "poll", "ppoll", "select", "pselect6", "epoll_wait", "epoll_pwait"}
WAITS = {"poll", "ppoll", "select", "pselect6", "epoll_wait", "epoll_pwait"}
TRANSIENT = {errno.EINTR, errno.EAGAIN}

E = errno
# The errors for each kind of call; a call not named takes the default.
ERRORS = {
    "read": (E.EIO, E.ENOSPC, E.EINTR, E.EAGAIN, E.EBADF, E.EFAULT),
    "write": (E.EIO, E.ENOSPC, E.EINTR, E.EAGAIN, E.EBADF, E.EFAULT),
    "wait": (E.EINTR, E.EAGAIN, E.ENOMEM),
    "openat": (E.ENOENT, E.EACCES, E.EMFILE, E.ENOMEM, E.EINTR, E.EIO),
    "socket": (E.EMFILE, E.ENOMEM, E.EACCES, E.EAFNOSUPPORT),
    "connect": (E.ECONNREFUSED, E.EACCES, E.ENOENT, E.EINTR, E.EAGAIN),
    "close": (E.EIO, E.EINTR, E.EBADF),
    "ioctl": (E.ENOTTY, E.EIO, E.EINTR, E.EBADF),
    "lseek": (E.ESPIPE, E.EINVAL, E.EBADF, E.EINTR),
    "uname": (E.EFAULT,),
    "rt_sigaction": (E.EINVAL, E.EFAULT),
    "readlink": (E.ENOENT, E.EACCES, E.ENAMETOOLONG, E.ENOMEM),
    "readlinkat": (E.ENOENT, E.EACCES, E.ENAMETOOLONG, E.ENOMEM),
    "default": (E.ENOMEM, E.EACCES, E.ENOENT, E.EIO),
}
ERRORS["pread64"] = ERRORS["readv"] = ERRORS["read"]
ERRORS["pwrite64"] = ERRORS["writev"] = ERRORS["write"]


def errors_for(name):
    if name in WAITS:
        return ERRORS["wait"]
    return ERRORS.get(name, ERRORS["default"])


# The varying parts of the output: the host entry's address and the code
# address in the report.
MASKS = (re.compile(rb"(?<=byname: )[0-9A-F]+"),
         re.compile(rb"(?<= at )[0-9A-F]+(?=\.\r\n)"))


def masked(output):
    for mask in MASKS:
        output = mask.sub(b"#", output)
    return output


TRACE_LINE = re.compile(r"^(?:\d+ +)?(?P<name>[a-z_][a-z0-9_]*)\((?P<rest>.*)$")
RESULT = re.compile(r"\)\s+= (?P<value>-?\d+|0x[0-9a-f]+|\?)")
FRAME_OF_MAIN = re.compile(r"\(main\+0x[0-9a-f]+\)")
# The routine of a stack's frame, where the program has symbols.
ROUTINE = re.compile(r"\((?P<routine>[A-Za-z_][A-Za-z0-9_.]*)\+0x[0-9a-f]+\)")
# The C library's start-up routines that make system calls before main,
# where the stacks end in the C library: musl's set the thread pointer and
# the thread's ID.
START_UP = {"musl": {"__set_thread_area", "static_init_tls", "__init_tls", "__init_libc",
                     "__libc_start_main"}}


def main_starts(trace):
    """The index of the first call of trace that main made, or None when
    the stacks cannot tell."""
    for index, call in enumerate(trace):
        if any(FRAME_OF_MAIN.search(frame) for frame in call.frames):
            return index
        if C_LIBRARY in START_UP and call.name != "execve" and call.frames:
            routine = ROUTINE.search(call.frames[0])
            if routine is None:
                return None
            if routine["routine"] not in START_UP[C_LIBRARY]:
                return index
    return None


class Call:
    """One system call of a trace."""

    def __init__(self, name, rest, occurrence, out_before, err_before):
        self.name = name
        self.rest = rest
        self.occurrence = occurrence  # its number among the calls of its name
        self.out_before = out_before  # bytes written to standard output before it
        self.err_before = err_before  # and to standard error
        self.frames = []
        if name in WAITS:
            found = re.search(r"fd=(\d+)", rest)
            self.fd = int(found[1]) if found else None
        else:
            found = re.match(r"(\d+)[,)]", rest)
            self.fd = int(found[1]) if found else None
        result = RESULT.search(rest)
        self.result = None
        if result and result["value"] != "?":
            self.result = int(result["value"], 0)

    @property
    def console(self):
        return self.fd in (0, 1, 2)

    @property
    def key(self):
        return (self.name, self.fd)

    @property
    def outline(self):
        """What two runs share where they do the same: the call, its
        descriptor and, on the console, its result."""
        return self.key + ((self.result,) if self.console else ())

    def __str__(self):
        return "%s#%d%s" % (self.name, self.occurrence,
                            "" if self.fd is None else "(fd %d)" % self.fd)


def parse_trace(text):
    calls, counts, written = [], collections.Counter(), {1: 0, 2: 0}
    for line in text.splitlines():
        if line.startswith(" > "):
            if calls:
                calls[-1].frames.append(line)
            continue
        found = TRACE_LINE.match(line)
        if not found or "resumed>" in line:
            continue
        name = found["name"]
        counts[name] += 1
        call = Call(name, found["rest"], counts[name], written[1], written[2])
        if name == "write" and call.fd in written and call.result and call.result > 0:
            written[call.fd] += call.result
        calls.append(call)
    return calls


class Fault:
    """A fault of one call: an error, or a short count (retval)."""

    def __init__(self, call, error=None, count=None):
        self.call = call
        self.error = error
        self.count = count

    def option(self):
        what = "error=%s" % errno.errorcode[self.error] if self.count is None \
            else "retval=%d" % self.count
        return "inject=%s:%s:when=%d" % (self.call.name, what, self.call.occurrence)

    def __str__(self):
        what = errno.errorcode[self.error] if self.count is None \
            else "short count %d" % self.count
        return "%s %s" % (self.call, what)


class Case:
    """A run with its faults; base is the case it was derived from, whose
    outcome the last fault is judged against."""

    def __init__(self, variant, faults, base):
        self.variant = variant
        self.faults = faults
        self.base = base
        self.result = None
        self.trace = None

    @property
    def fault(self):
        return self.faults[-1]

    @property
    def identity(self):
        return (self.variant,) + tuple(fault.option() for fault in self.faults)

    def __str__(self):
        return "%s: %s" % (self.variant, ", then ".join(map(str, self.faults)))


Result = collections.namedtuple("Result", "returncode stdout stderr timed_out")


def run_limited(command, stdin_path):
    """Runs command to its end, or kills it after RUN_TIMEOUT; each of its
    processes gets SIGXCPU once it has used PROCESSOR_LIMIT seconds of
    processor time."""
    limit = ["prlimit", "--cpu=%d:%d" % (PROCESSOR_LIMIT, PROCESSOR_LIMIT + 1)]
    with open(stdin_path, "rb") as stdin, tempfile.TemporaryFile() as out, \
            tempfile.TemporaryFile() as err:
        try:
            returncode = subprocess.run(limit + command, stdin=stdin, stdout=out, stderr=err,
                                        timeout=RUN_TIMEOUT).returncode
            timed_out = False
        except subprocess.TimeoutExpired:
            returncode, timed_out = -signal.SIGKILL, True
        out.seek(0)
        err.seek(0)
        return Result(returncode, out.read(), err.read(), timed_out)


def why_strace_cannot():
    """Why strace cannot sweep the program here, or None when it can."""
    if LAUNCHER:
        return "strace would trace the emulator (%s), not the program" % " ".join(LAUNCHER)
    if SANITIZED:
        return "LeakSanitizer's check at exit stops the program with ptrace, which " \
               "it cannot have under strace"
    missing = missing_tools("strace", "prlimit")
    if missing:
        return missing
    missing = namespaces.why_missing()
    if missing:
        return missing
    done = subprocess.run(["strace", "-f", "-qq", "-o", "/dev/null", "true"],
                          capture_output=True, timeout=RUN_TIMEOUT)
    if done.returncode != 0:
        return lacking("strace cannot trace here: "
                       + done.stderr.decode(errors="replace").strip())
    done = subprocess.run(["strace", "-qq", "-k", "-o", "/dev/null", "true"],
                          capture_output=True, timeout=RUN_TIMEOUT)
    if done.returncode != 0:
        return "strace cannot show stacks (-k), which tell where main starts"
    return None


MISSING = why_strace_cannot()


def summary(result):
    """How a run ended, in a few words."""
    if result.timed_out:
        return "hung"
    if result.returncode == -signal.SIGXCPU:
        return "spun"
    if result.returncode < 0:
        return "killed by signal %d" % -result.returncode
    text = "status %d, %d lines out" % (result.returncode, result.stdout.count(b"\r\n"))
    match = REPORT.match(result.stderr)
    if match:
        return text + ", report of I/O error " + match["error"].decode()
    return text + (", stderr %r" % result.stderr[:80] if result.stderr else ", nothing on stderr")


def description(result):
    return "status %d%s\nstdout: %r\nstderr: %r" % (
        result.returncode, " (killed after %d s)" % RUN_TIMEOUT if result.timed_out else "",
        result.stdout, result.stderr)


@unittest.skipIf(MISSING, MISSING)
class InjectedFaults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        folder = cls.folder.name
        cls.prefix = namespaces.prefix(folder, HOST_NAME, HOSTS)
        cls.stdin_paths = {}
        for variant, data in STDIN_VARIANTS:
            path = os.devnull
            if data is not None:
                path = os.path.join(folder, "stdin-" + variant.replace(" ", "-"))
                with open(path, "wb") as file:
                    file.write(data)
            cls.stdin_paths[variant] = path

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def perform(self, case, traced, options=()):
        """Runs the case under strace; when traced, also keeps the calls it
        made."""
        command = self.prefix + ["strace", "-f", "-qq", *options]
        for fault in case.faults:
            command += ["-e", fault.option()]
        stdin = self.stdin_paths[case.variant]
        if not traced:
            names = sorted({fault.call.name for fault in case.faults})
            case.result = run_limited(
                command + ["-o", os.devnull, "-e", "trace=" + ",".join(names)] + COMMAND,
                stdin)
            return case
        with tempfile.NamedTemporaryFile(dir=self.folder.name, suffix=".trace") as trace:
            case.result = run_limited(command + ["-o", trace.name] + COMMAND, stdin)
            with open(trace.name, encoding="latin-1") as file:
                case.trace = parse_trace(file.read())
        return case

    def normal_run(self, variant):
        """The variant's normal run and its calls, with their stacks."""
        case = self.perform(Case(variant, (), None), True, ["-k"])
        done = case.result
        self.assertEqual(done.returncode, 0, description(done))
        self.assertEqual(done.stderr, b"")
        got = lines(done.stdout)
        self.assertEqual(len(got), 11, description(done))
        self.assertEqual(got, expected_lines(HOST_NAME.encode(), got[6], ADDRESS))
        return case

    def test_every_call_of_main_fails_soundly(self):
        variants = [self.normal_run(variant) for variant, _ in STDIN_VARIANTS]
        first = variants[0].trace
        start = main_starts(first)
        if start is None:
            self.skipTest("no frame of main in the trace's stacks: the program has no "
                          "symbols, so where main starts cannot be told")

        left_out, swept = collections.Counter(), collections.Counter()
        cases = []
        for normal in variants:
            keys = [call.outline for call in normal.trace]
            # The first variant from main on; the others from where they
            # leave it.
            begin = start
            if normal is not variants[0]:
                begin = next((index for index, (a, b) in
                              enumerate(zip(keys, [c.outline for c in first]))
                              if a != b), min(len(keys), len(first)))
                begin = max(begin, start)
            for call in normal.trace[begin:]:
                if call.name in LEFT_OUT:
                    left_out[call.name] += 1
                    continue
                swept[call.name] += 1
                cases += self.faults_of(normal.variant, (), call, normal)
        self.sweep(cases, swept, left_out)

    def faults_of(self, variant, earlier, call, base):
        """The cases that add a fault of call to the earlier faults."""
        faults = [Fault(call, error=error) for error in errors_for(call.name)]
        if call.name == "write" and call.console and call.result and call.result > 1:
            faults += [Fault(call, count=count)
                       for count in sorted({1, call.result - 1})]
        return [Case(variant, earlier + (fault,), base) for fault in faults]

    def sweep(self, cases, swept, left_out):
        seen = set()
        done_cases = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=max(os.cpu_count() or 2, 2) * 2) \
                as pool:
            wave = cases
            while wave:
                fresh = []
                for case in wave:
                    if case.identity not in seen:
                        seen.add(case.identity)
                        fresh.append(case)
                traced = [case.fault.call.console and len(case.faults) < DEPTH
                          for case in fresh]
                finished = list(pool.map(self.perform, fresh, traced))
                done_cases += finished
                wave = []
                for case in finished:
                    if case.trace is not None:
                        wave += self.follow_ups(case)

        totals = collections.Counter()
        failures = []
        for case in done_cases:
            with self.subTest(case=str(case)):
                try:
                    outcome = self.judge(case)
                except Exception:
                    totals["failed"] += 1
                    failures.append("%s: %s" % (case, summary(case.result)))
                    raise
                totals[outcome] += 1
        by_depth = collections.Counter(len(case.faults) for case in done_cases)
        print("\ninjected faults: %d runs (%s)" % (
            len(done_cases), ", ".join("%d with %d fault%s" % (count, depth, "s" * (depth > 1))
                                       for depth, count in sorted(by_depth.items()))),
              file=sys.stderr)
        print("  calls faulted in the two normal runs: %s" % ", ".join(
            "%s %d" % item for item in sorted(swept.items())), file=sys.stderr)
        for outcome, count in sorted(totals.items()):
            print("  %-26s %d" % (outcome, count), file=sys.stderr)
        print("  left out: %s" % (", ".join("%s %d" % item for item in sorted(left_out.items()))
                                  or "nothing"), file=sys.stderr)
        for failure in failures:
            print("  FAILED " + failure, file=sys.stderr)

    def follow_ups(self, case):
        """The cases with one more fault, in each call that the run made
        beyond those of the run it was derived from."""
        base_trace = case.base.trace
        matcher = difflib.SequenceMatcher(None, [call.key for call in base_trace],
                                          [call.key for call in case.trace], autojunk=False)
        faulted = {fault.call.name for fault in case.faults}
        added = []
        for tag, _, _, low, high in matcher.get_opcodes():
            if tag in ("insert", "replace"):
                added += case.trace[low:high]
        cases = []
        for call in added:
            if call.name in faulted or call.name in LEFT_OUT:
                continue
            cases += self.faults_of(case.variant, case.faults, call, case)
        return cases

    def judge(self, case):
        """How the run ended, when that is sound for its last fault."""
        done = case.result
        base = case.base.result
        fault = case.fault
        call = fault.call
        self.assertFalse(done.timed_out, "hung: " + description(done))
        self.assertNotEqual(done.returncode, -signal.SIGXCPU,
                            "spun: %d s of processor time: " % PROCESSOR_LIMIT + description(done))
        self.assertGreaterEqual(done.returncode, 0, "killed by a signal: " + description(done))

        if fault.count is not None:
            # A short write: the bytes said to be written are missing, the
            # rest follows at once.
            offset = call.out_before if call.fd == 1 else call.err_before
            stream = "stdout" if call.fd == 1 else "stderr"
            whole = getattr(base, stream)
            expected = base._replace(**{stream: whole[:offset] + whole[offset + fault.count:]})
            self.assertSame(done, expected)
            return "short write resumed"

        if call.console and fault.error in TRANSIENT:
            self.assertSame(done, base)
            return "EINTR, EAGAIN: unchanged"

        if call.console and base.returncode == 0:
            if call.name not in TRANSFERS and masked(done.stdout) == masked(base.stdout) \
                    and done.returncode == 0 and done.stderr == b"":
                return "normal"
            self.assertReport(done, fault.error)
            kept = masked(done.stdout)
            self.assertTrue(kept == b"" or kept.endswith(b"\r\n"), description(done))
            self.assertTrue(masked(base.stdout).startswith(kept), description(done))
            self.assertGreaterEqual(len(done.stdout), call.out_before, description(done))
            if call.name == "write" and call.fd == 1:
                self.assertEqual(len(done.stdout), call.out_before, description(done))
            return "report"

        if call.console:
            # A fault in the report's own calls: the lines and the status
            # stay; the report goes out whole, or not at all.
            self.assertEqual(done.returncode, base.returncode, description(done))
            self.assertEqual(masked(done.stdout), masked(base.stdout), description(done))
            if done.stderr == b"":
                return "report lost"
            self.assertEqual(masked(done.stderr), masked(base.stderr), description(done))
            return "report"

        if base.returncode != 0:
            # Another call of the report's (the program's own path): the
            # same report, naming the file or the built-in name.
            self.assertEqual(done.returncode, base.returncode, description(done))
            self.assertEqual(masked(done.stdout), masked(base.stdout), description(done))
            match = REPORT.match(done.stderr)
            self.assertIsNotNone(match, description(done))
            self.assertIn(match["module"].decode(), {PROGRAM_NAME, BUILT_IN_NAME})
            self.assertEqual(int(match["error"]), int(REPORT.match(base.stderr)["error"]))
            return "report"

        self.assertEqual(done.returncode, 0, description(done))
        self.assertEqual(done.stderr, b"", description(done))
        if masked(done.stdout) == masked(base.stdout):
            return "normal"
        # The no-address run: the lines before the fault, then the line
        # of the call that failed.
        got, normal = lines(done.stdout), lines(base.stdout)
        before = len(lines(base.stdout[:call.out_before])) if call.out_before else 0
        self.assertEqual(got[:before], normal[:before], description(done))
        failed = {b"gethostname: ": b"gethostname: -1 (host name: )",
                  b"gethostbyname: ": b"gethostbyname: 00000000"}
        line = next((failed[prefix] for prefix in failed
                     if normal[before].startswith(prefix)), None)
        self.assertIsNotNone(line, "changed a line that no lookup gives: " + description(done))
        self.assertEqual(got[before:], [line, NO_ADDRESS, b"", PROMPT], description(done))
        return "no address"

    def assertSame(self, done, expected):
        self.assertEqual((done.returncode, masked(done.stdout), masked(done.stderr)),
                         (expected.returncode, masked(expected.stdout),
                          masked(expected.stderr)), description(done))

    def assertReport(self, done, error):
        with self.subTest(run=description(done)):
            assert_report(self, done, errors={error})


if __name__ == "__main__":
    main()
