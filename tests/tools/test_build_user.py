"""tools/lib/build-user, the build user of tools/distro-build and
tools/dist-as-user: a step runs as a user of its own, in a folder of its
own; when the run ends, failing, the user, its folder and every process
that it left running (one that left by setsid too) are gone; and a run
that was killed (SIGKILL) is cleaned up by the next one; the account
files' backups (/etc/passwd- and the others, which useradd and userdel
rewrite) are as before, unless someone else changed the accounts
meanwhile. Through a small script that sources it, as those tools do; as
root, which makes users."""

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
first=$(subids "$uid")
usermod --add-subuids "$first-$((first + 65535))" --add-subgids "$first-$((first + 65535))" "$user"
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


ACCOUNTS = [os.path.join("/etc", name + backup)
            for name in ("passwd", "group", "shadow", "gshadow", "subuid", "subgid")
            for backup in ("", "-")]


def accounts():
    """The account files and their backups: content, mode and owner, or
    None where one is not there."""
    found = {}
    for path in ACCOUNTS:
        try:
            with open(path, "rb") as file:
                status = os.fstat(file.fileno())
                found[path] = (file.read(), status.st_mode, status.st_uid, status.st_gid)
        except FileNotFoundError:
            found[path] = None
    return found


def put_back_backups(saved):
    """Puts the backups in SAVED back, as tools/lib/build-user does, if the
    account files are again as saved."""
    now = accounts()
    if any(now[path] != saved[path] for path in ACCOUNTS if not path.endswith("-")):
        return
    for path in ACCOUNTS:
        if path.endswith("-") and now[path] != saved[path]:
            if saved[path] is None:
                os.remove(path)
                continue
            with open(path, "wb") as file:
                file.write(saved[path][0])
            os.chmod(path, saved[path][1] & 0o7777)
            os.chown(path, saved[path][2], saved[path][3])


def kill_processes(uid):
    for pid in processes_of(uid):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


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
        self.addCleanup(kill_processes, uid)
        return name, uid, folder, before

    def killed_run(self):
        """A run killed (SIGKILL) while its step runs: its user, number and
        folder."""
        killed = self.start("sleep 600")
        name, uid, folder, _ = self.said_user(killed)
        deadline = time.monotonic() + 30
        while not processes_of(uid) and time.monotonic() < deadline:
            time.sleep(0.1)
        killed.send_signal(signal.SIGKILL)
        killed.communicate(timeout=60)
        self.assertTrue(user_exists(name), "the killed run cleaned up after all")
        return name, uid, folder

    def assertGone(self, name, uid, folder, output):
        self.assertFalse(user_exists(name), output)
        self.assertFalse(os.path.exists(folder), output)
        self.assertEqual(processes_of(uid), [], output)

    def setUp(self):
        self.accounts = accounts()

    def test_a_failed_step_leaves_no_user_folder_or_process(self):
        tool = self.start("setsid sleep 600 & touch \"$HOME/made\"; id -un; exit 3")
        name, uid, folder, _ = self.said_user(tool)
        output = tool.communicate(timeout=60)[0]
        self.assertEqual(tool.returncode, 3, output)
        self.assertIn(name + "\n", output, "the step did not run as the build user")
        self.assertGone(name, uid, folder, output)
        self.assertEqual(accounts(), self.accounts, "the account files or their backups changed")

    def test_a_killed_run_is_cleaned_up_by_the_next(self):
        name, uid, folder = self.killed_run()
        following = self.start("true")
        output = self.said_user(following)[3] + following.communicate(timeout=60)[0]
        self.assertEqual(following.returncode, 0, output)
        self.assertIn("removing %s, left by a run that was killed" % os.path.basename(folder),
                      output)
        self.assertGone(name, uid, folder, output)
        self.assertEqual(accounts(), self.accounts, "the account files or their backups changed")

    def test_the_backups_of_accounts_that_someone_else_changed_are_left(self):
        name, uid, folder = self.killed_run()
        # Someone else's user, made while the killed run's was there; the
        # test puts the backups back as they were, once it is gone.
        other = "localip-test-%d" % os.getpid()
        self.addCleanup(put_back_backups, self.accounts)
        self.addCleanup(lambda: subprocess.run(["userdel", other], capture_output=True))
        subprocess.run(["useradd", "--system", "--no-create-home", other], check=True)
        following = self.start("true")
        output = self.said_user(following)[3] + following.communicate(timeout=60)[0]
        self.assertEqual(following.returncode, 0, output)
        self.assertGone(name, uid, folder, output)
        self.assertTrue(user_exists(other), output)
        # The backups are the shadow suite's own, written since the other
        # user was made: not those from before, put back over its change.
        with open("/etc/passwd-") as backup:
            self.assertIn(other + ":", backup.read(), "the backups from before the other user came back")


if __name__ == "__main__":
    unittest.main(verbosity=2)
