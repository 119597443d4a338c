"""tools/fresh-root, its scratch folders: a run cleans up the folder of a
run that was killed (its lock free), leaves the folder of a live run (its
lock held) and a folder it did not make (no lock), saying so, and removes
its own when a part fails. With a stand-in debootstrap that fails, so that
no root is made; as root, which the script needs."""

import fcntl
import glob
import os
import shutil
import subprocess
import tempfile
import time
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(TOP, "tools", "fresh-root")


@unittest.skipUnless(os.geteuid() == 0, "tools/fresh-root needs root")
@unittest.skipUnless(shutil.which("unshare") and shutil.which("flock"), "util-linux is not installed")
class FreshRootScratch(unittest.TestCase):
    def setUp(self):
        self.bin = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.bin, True)
        path = os.path.join(self.bin, "debootstrap")
        with open(path, "w") as file:
            file.write("#!/bin/sh\necho 'debootstrap: no root made here' >&2\nexit 1\n")
        os.chmod(path, 0o755)
        self.ours = "test-%d" % os.getpid()

    def folder(self, kind, lock, owner):
        """A scratch folder as a run leaves it, made two minutes ago."""
        path = "/var/tmp/localip-fresh-root.%s-%s" % (self.ours, kind)
        os.makedirs(os.path.join(path, "bookworm", "etc"))
        self.addCleanup(shutil.rmtree, path, True)
        if lock:
            open(os.path.join(path, "owner.lock"), "w").close()
        if owner:
            with open(os.path.join(path, "owner"), "w") as file:
                file.write("1\n")
        old = time.time() - 120
        os.utime(path, (old, old))
        return path

    def run_script(self):
        before = set(glob.glob("/var/tmp/localip-fresh-root.*"))
        done = subprocess.run(
            [SCRIPT, "bookworm"], stdin=subprocess.DEVNULL, capture_output=True, text=True,
            timeout=120, env=dict(os.environ, PATH=self.bin + os.pathsep + os.environ["PATH"]))
        made = set(glob.glob("/var/tmp/localip-fresh-root.*")) - before
        return done, made

    def test_scratch_folders_of_killed_live_and_unknown_runs(self):
        killed = self.folder("killed", lock=True, owner=True)
        live = self.folder("live", lock=True, owner=True)
        unknown = self.folder("unknown", lock=False, owner=False)
        with open(os.path.join(live, "owner.lock")) as lock:
            fcntl.flock(lock, fcntl.LOCK_EX)
            done, made = self.run_script()
        if "no Debian mirror" in done.stderr:
            self.skipTest("no Debian mirror in this machine's apt configuration")
        self.assertEqual(done.returncode, 1, done.stderr)
        self.assertIn("debootstrap bookworm failed", done.stderr)
        self.assertFalse(os.path.exists(killed), done.stderr)
        self.assertIn("%s was left by a run that ended without cleaning up" % killed, done.stderr)
        self.assertTrue(os.path.isdir(os.path.join(live, "bookworm")), done.stderr)
        self.assertNotIn(live, done.stderr)
        self.assertTrue(os.path.isdir(os.path.join(unknown, "bookworm")), done.stderr)
        self.assertIn("%s holds no lock" % unknown, done.stderr)
        self.assertEqual(made, set(), "the failed run left its own folder")


if __name__ == "__main__":
    unittest.main(verbosity=2)
