"""tools/lib/build-user, the build user of tools/distro-build and
tools/dist-as-user: a step runs as a user of its own, in a folder of its
own; when the run ends, failing, the user, its folder and every process
that it left running (one that left by setsid too) are gone; and a run
that was killed (SIGKILL) is cleaned up by the next one. Through a small
script that sources it, as those tools do; as root, which makes users."""

import os
import pwd
import re
import shutil
import signal
import subprocess
import time
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# A tool that sources the build user and runs STEP as it; it prints the
# user, its number and its folder first.
TOOL = r"""
set -euo pipefail
cd "$1"
TOOL=test-build-user PURPOSE="test of the build user" VERSION=0 JOBS=1
. tools/lib/build-user
echo "user $user $uid $dir"
run "${as_user[@]}" sh -c "$2"
"""


def processes_of(uid):
    found = []
    for pid in os.listdir("/proc"):
        if pid.isdigit():
            try:
                if os.stat("/proc/" + pid).st_uid == uid:
                    found.append(int(pid))
            except OSError:
                pass
    return found


def user_exists(name):
    try:
        pwd.getpwnam(name)
        return True
    except KeyError:
        return False


@unittest.skipUnless(os.geteuid() == 0, "tools/lib/build-user needs root, to make users")
@unittest.skipUnless(shutil.which("useradd") and shutil.which("runuser"),
                     "useradd and runuser are not installed (Debian packages passwd, util-linux)")
class BuildUser(unittest.TestCase):
    def start(self, step):
        return subprocess.Popen(["bash", "-c", TOOL, "bash", TOP, step], stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)

    def said_user(self, tool):
        """The user, its number and its folder, as the tool says them, and
        what it said before."""
        before = ""
        for line in tool.stdout:
            found = re.match(r"user (\S+) (\d+) (\S+)$", line)
            if found:
                break
            before += line
        else:
            self.fail("the tool named no user: " + before)
        name, uid, folder = found[1], int(found[2]), found[3]
        self.addCleanup(lambda: subprocess.run(["userdel", name], capture_output=True))
        self.addCleanup(shutil.rmtree, folder, True)
        return name, uid, folder, before

    def assertGone(self, name, uid, folder, output):
        self.assertFalse(user_exists(name), output)
        self.assertFalse(os.path.exists(folder), output)
        self.assertEqual(processes_of(uid), [], output)

    def test_a_failed_step_leaves_no_user_folder_or_process(self):
        tool = self.start("setsid sleep 600 & touch \"$HOME/made\"; id -un; exit 3")
        name, uid, folder, _ = self.said_user(tool)
        output = tool.communicate(timeout=60)[0]
        self.assertEqual(tool.returncode, 3, output)
        self.assertIn(name + "\n", output, "the step did not run as the build user")
        self.assertGone(name, uid, folder, output)

    def test_a_killed_run_is_cleaned_up_by_the_next(self):
        killed = self.start("sleep 600")
        name, uid, folder, _ = self.said_user(killed)
        deadline = time.monotonic() + 30
        while not processes_of(uid) and time.monotonic() < deadline:
            time.sleep(0.1)
        killed.send_signal(signal.SIGKILL)
        killed.communicate(timeout=60)
        self.assertTrue(user_exists(name), "the killed run cleaned up after all")
        following = self.start("true")
        output = self.said_user(following)[3] + following.communicate(timeout=60)[0]
        self.assertEqual(following.returncode, 0, output)
        self.assertIn("removing %s, left by a run that was killed" % os.path.basename(folder),
                      output)
        self.assertGone(name, uid, folder, output)


if __name__ == "__main__":
    unittest.main(verbosity=2)
