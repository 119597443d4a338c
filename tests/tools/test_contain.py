"""tools/lib/contain, the one way the tools run a step so that it ends
whole: it exits with the step's status; it ends and names what the step
left running, also a process that left by setsid; on SIGINT (also where
it was started with SIGINT ignored, as a background job is), SIGTERM and
SIGHUP it ends the whole tree at once; when its own parent is killed, it
ends the tree too; the step has no input; with --namespaces the step is
the first process of namespaces of its own, and its mounts go with it."""

import os
import shutil
import signal
import subprocess
import tempfile
import time
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CONTAIN = os.path.join(TOP, "tools", "lib", "contain")


def running(marker):
    """The processes whose name (their first argument) starts with marker."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as file:
                if file.read().startswith(marker.encode()):
                    found.append(int(pid))
        except OSError:
            pass
    return found


def gone(marker, within=10):
    deadline = time.monotonic() + within
    while running(marker) and time.monotonic() < deadline:
        time.sleep(0.05)
    return not running(marker)


class Contain(unittest.TestCase):
    def setUp(self):
        self.marker = "localip-contained-%d-%s" % (os.getpid(), self.id().rsplit(".", 1)[1])
        self.addCleanup(lambda: [os.kill(pid, signal.SIGKILL) for pid in running(self.marker)])

    def sleeper(self, suffix):
        return "(exec -a %s-%s sleep 600)" % (self.marker, suffix)

    def test_the_status_is_the_steps(self):
        for script, status in (("exit 0", 0), ("exit 3", 3), ("kill -KILL $$", 128 + 9)):
            with self.subTest(script):
                done = subprocess.run([CONTAIN, "--", "bash", "-c", script], capture_output=True)
                self.assertEqual(done.returncode, status)

    def test_what_the_step_left_running_is_ended_and_named(self):
        script = "(setsid bash -c '%s & %s' &) ; echo started" % (
            self.sleeper("a"), self.sleeper("b"))
        # (Files, not pipes: a process left running would hold a pipe open.)
        with tempfile.TemporaryFile("w+") as output, tempfile.TemporaryFile("w+") as said:
            status = subprocess.run([CONTAIN, "--grace", "1", "--", "bash", "-c", script],
                                    stdout=output, stderr=said, timeout=60).returncode
            output.seek(0)
            said.seek(0)
            self.assertEqual((status, output.read()), (0, "started\n"))
            self.assertRegex(said.read(), r"contain: bash left [0-9, ]+ running; ending them")
        self.assertTrue(gone(self.marker), "a process outlived the step")

    def test_the_step_has_no_input(self):
        reader, writer = os.pipe()
        self.addCleanup(os.close, writer)
        with os.fdopen(reader) as stdin:
            done = subprocess.run([CONTAIN, "--", "cat"], stdin=stdin, capture_output=True,
                                  timeout=60)
        self.assertEqual((done.returncode, done.stdout), (0, b""))

    def start(self, ignore_interrupts=False):
        script = "(setsid bash -c 'exec -a %s-a sleep 600' &); %s & echo started; wait" % (
            self.marker, self.sleeper("b"))

        def ignore():
            if ignore_interrupts:
                signal.signal(signal.SIGINT, signal.SIG_IGN)
        child = subprocess.Popen([CONTAIN, "--grace", "1", "--", "bash", "-c", script],
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                 preexec_fn=ignore)
        self.assertEqual(child.stdout.readline(), "started\n")
        return child

    def test_a_signal_ends_the_whole_tree(self):
        for number, ignored in ((signal.SIGINT, False), (signal.SIGINT, True),
                                (signal.SIGTERM, False), (signal.SIGHUP, False)):
            with self.subTest(signal=number.name, started_ignoring_interrupts=ignored):
                child = self.start(ignored)
                child.send_signal(number)
                # (A process left running would hold the output open.)
                _, said = child.communicate(timeout=30)
                self.assertEqual(child.returncode, 128 + number)
                self.assertIn("contain: %s: ending bash" % number.name, said)
                self.assertTrue(gone(self.marker), "a process outlived the signal")

    def test_a_killed_parent_ends_the_tree(self):
        parent = subprocess.Popen(
            ["bash", "-c", '"$0" --grace 1 -- bash -c "$1" & wait', CONTAIN,
             "echo started; " + self.sleeper("a")], stdout=subprocess.PIPE, text=True)
        self.assertEqual(parent.stdout.readline(), "started\n")
        deadline = time.monotonic() + 10
        while not running(self.marker) and time.monotonic() < deadline:
            time.sleep(0.05)
        self.assertTrue(running(self.marker), "the step never started")
        parent.kill()
        parent.wait()
        parent.stdout.close()
        self.assertTrue(gone(self.marker), "the step outlived its killed parent")

    @unittest.skipUnless(os.geteuid() == 0, "namespaces of its own need root here")
    @unittest.skipUnless(shutil.which("unshare") and shutil.which("mount"),
                         "unshare and mount (Debian packages util-linux, mount) are not installed")
    def test_namespaces_of_its_own(self):
        with tempfile.TemporaryDirectory() as folder:
            done = subprocess.run(
                [CONTAIN, "--namespaces", "--", "sh", "-c",
                 'mount -t tmpfs none "$1" && echo $$ && mountpoint -q "$1" && echo mounted',
                 "sh", folder], capture_output=True, text=True, timeout=60)
            self.assertEqual((done.returncode, done.stdout), (0, "1\nmounted\n"), done.stderr)
            self.assertNotEqual(subprocess.run(["mountpoint", "-q", folder]).returncode, 0,
                                "the step's mount outlived it")


if __name__ == "__main__":
    unittest.main(verbosity=2)
