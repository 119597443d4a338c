"""tools/check-leftovers, the check that a command leaves the machine as it
found it: each kind of thing left behind is named and counted (a file in
each temporary folder, an entry of the home folder, a file of /etc
changed, a process that left the command's tree by setsid, with the
processes below it, which it ends, and a socket that one left listens on);
a socket that another PID namespace opens meanwhile is not counted; what
is left on purpose is named and not counted, with the folders made for it,
and so is what is cleaned up on purpose, only when it is gone; a command
that fails is counted; a command that leaves nothing passes. Each run has
a home folder of its own, so that other work on the machine does not show
in it."""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(TOP, "tools", "check-leftovers")


def running(marker):
    """The processes whose command line holds marker."""
    found = []
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as file:
                    if marker.encode() in file.read():
                        found.append(int(pid))
            except OSError:
                pass
    return found


def short_folder():
    """A new folder whose sockets' paths are short and have no blanks, as
    a socket's path is at most 107 bytes, and /proc/net/unix lists it
    among blank-separated fields: not in TMPDIR, which may be neither."""
    return tempfile.mkdtemp(prefix="localip-sockets-", dir="/tmp")


class CheckLeftovers(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.home, True)
        os.mkdir(os.path.join(self.home, ".config"))

    def check(self, *arguments):
        done = subprocess.run([CHECK, "--grace", "0.5", *arguments],
                              env=dict(os.environ, HOME=self.home), stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=120)
        return done.returncode, done.stdout

    def assertPassed(self, status, output):
        """The run counted nothing, or only others' files in the temporary
        folders, which other work on the machine may write meanwhile."""
        counted = re.findall(r"^snapshot: ([^:,]+): \d+ changes?$", output, re.MULTILINE)
        self.assertLessEqual(set(counted), {"temporary folders"}, output)
        self.assertEqual(status, 1 if counted else 0, output)
        self.assertNotIn("localip-leftover", output.split("snapshot: temporary", 1)[1])

    def assertCounted(self, status, output, category, line):
        """The run counted a change, and line among those of category
        (where other work on the machine may show too)."""
        self.assertEqual(status, 1, output)
        listed = output.split("\nsnapshot: %s: " % category, 1)[1].split("\nsnapshot: ", 1)[0]
        self.assertRegex(listed, r"\A\d+ changes?\n")
        self.assertIn("\n  %s\n" % line, listed + "\n")

    def test_a_command_that_leaves_nothing_passes(self):
        status, output = self.check("--", "sh", "-c", "echo said; exit 0")
        self.assertIn("said\n", output)
        self.assertPassed(status, output)
        self.assertIn("check-leftovers: the command ended with status 0\n", output)

    def test_a_failing_command_is_counted(self):
        status, output = self.check("--", "sh", "-c", "exit 3")
        self.assertEqual(status, 1, output)
        self.assertIn("check-leftovers: the command ended with status 3\n", output)

    def test_a_file_left_in_each_temporary_folder_is_counted(self):
        for folder in ("/tmp", "/var/tmp", "/dev/shm"):
            with self.subTest(folder=folder):
                if not os.access(folder, os.W_OK):
                    self.skipTest("%s is not writable here" % folder)
                path = os.path.join(folder, "localip-leftover-%d" % os.getpid())
                self.addCleanup(lambda path=path: os.path.exists(path) and os.remove(path))
                status, output = self.check("--", "touch", path)
                self.assertCounted(status, output, "temporary folders", "+ " + path)

    def test_a_home_entry_left_is_counted(self):
        status, output = self.check("--", "mkdir", os.path.join(self.home, ".config", "x"))
        self.assertCounted(status, output, "home", "+ %s/.config/x" % self.home)

    @unittest.skipUnless(os.geteuid() == 0, "only root can change /etc")
    def test_a_file_changed_in_etc_is_counted(self):
        # As the shadow suite's backups change when a user is made and
        # removed again: the account files as before, the backup not.
        path = "/etc/localip-leftover-%d-" % os.getpid()
        with open(path, "w") as file:
            file.write("before\n")
        self.addCleanup(os.remove, path)
        status, output = self.check("--", "sh", "-c", 'echo after >"$1"', "sh", path)
        self.assertEqual(status, 1, output)
        self.assertRegex(output, r"\nsnapshot: /etc: \d+ changes?\n(  .*\n)*  ~ %s " % re.escape(path))

    def test_a_leftover_on_purpose_with_the_folders_made_for_it_is_not_counted(self):
        leftover = os.path.join(self.home, ".cache", "kept")
        status, output = self.check("--leaves", leftover, "--", "mkdir", "-p", leftover)
        self.assertPassed(status, output)
        self.assertIn("not counted, as it is left on purpose: + %s\n" % leftover, output)
        # Another folder made beside it is counted.
        other = os.path.join(self.home, ".cache", "other")
        status, output = self.check("--leaves", leftover, "--", "mkdir", other)
        self.assertCounted(status, output, "home", "+ " + other)

    def test_what_is_cleaned_up_on_purpose_is_not_counted_only_when_gone(self):
        stale = os.path.join(self.home, ".cache", "localip-stale.1")
        os.makedirs(stale)
        pattern = os.path.join(self.home, ".cache", "localip-stale.*")
        status, output = self.check("--cleans", pattern, "--", "rmdir", stale)
        self.assertPassed(status, output)
        self.assertIn("not counted, as it is cleaned up on purpose: - %s\n" % stale, output)
        # Made, what the command may clean is counted, and so is any other
        # removal.
        status, output = self.check("--cleans", pattern, "--", "mkdir", stale)
        self.assertCounted(status, output, "home", "+ " + stale)
        status, output = self.check("--cleans", pattern + ".x", "--", "rmdir", stale)
        self.assertCounted(status, output, "home", "- " + stale)

    def test_processes_that_left_by_setsid_are_named_and_ended_with_theirs(self):
        marker = "localip-leftover-%d" % os.getpid()
        # A process that leaves the command's tree, and one it started.
        script = "(setsid bash -c 'exec -a %s-a sleep 600 & exec -a %s-b sleep 600' &)" % (
            marker, marker)
        status, output = self.check("--", "bash", "-c", script)
        self.assertEqual(status, 1, output)
        named = output.split("snapshot: processes: ", 1)[1].split("\nsnapshot: ", 1)[0]
        self.assertRegex(named, r"\A2 changes\n  \+ \d+ %s-b 600\n  \+ \d+ %s-a 600\Z" % (
            marker, marker))
        self.assertEqual(running(marker), [], "a process outlived the check")


    def test_a_listener_left_is_counted(self):
        # One that a process left by the command listens on.
        sockets = short_folder()
        self.addCleanup(shutil.rmtree, sockets, True)
        path = os.path.join(sockets, "left.socket")
        listen = ("import socket, sys, time; s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); "
                  "s.listen(); time.sleep(600)")
        script = ('(setsid "$0" -c "$1" "$2" &) ; while [ ! -S "$2" ]; do sleep 0.05; done')
        status, output = self.check("--", "sh", "-c", script, sys.executable, listen, path)
        self.assertEqual(status, 1, output)
        self.assertRegex(output, r"\nsnapshot: listeners: 1 change\n  \+ unix %s \(held by \d+\)\n"
                         % re.escape(path))

    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("unshare"),
                         "a PID namespace of its own needs root and unshare (util-linux)")
    def test_a_listener_of_another_pid_namespace_is_not_counted(self):
        # The check in a PID namespace of its own, as in a fresh root, and
        # a socket that the machine opens meanwhile in the network
        # namespace that they share.
        sockets = short_folder()
        self.addCleanup(shutil.rmtree, sockets, True)
        path = os.path.join(sockets, "machine.socket")
        check = subprocess.Popen(["unshare", "--pid", "--fork", "--mount-proc", CHECK, "--grace", "0.5",
                                  "--", "sleep", "2"],
                                 env=dict(os.environ, HOME=self.home), stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.addCleanup(check.kill)
        output = check.stdout.readline()
        self.assertTrue(output.startswith("check-leftovers: running"), output)
        with socket.socket(socket.AF_UNIX) as machine:
            machine.bind(path)
            machine.listen()
            output += check.communicate(timeout=120)[0]
        self.assertPassed(check.returncode, output)
        self.assertIn("snapshot: listeners, not counted: unix %s (held by no process of this PID namespace)\n"
                      % path, output)


if __name__ == "__main__":
    unittest.main(verbosity=2)
