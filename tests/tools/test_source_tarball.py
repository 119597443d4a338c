"""tools/lib/source-tarball, the one recipe of the source tarball that
make dist and the distributions' builds share, in a small checkout of its
own: the files that git tracks, and only those, under localip-VERSION/,
with SOURCE_DATE_EPOCH; the same bytes from another clone, another
umask, another time zone, and a later run."""

import hashlib
import os
import shutil
import subprocess
import tarfile
import time
import unittest

from fixture import Project

SCRIPTS = ["tools/lib/source-tarball", "tools/lib/version", "tools/lib/signals"]


@unittest.skipUnless(shutil.which("git"), "git is not installed (Debian package git)")
class SourceTarball(unittest.TestCase):
    def setUp(self):
        self.project = Project(self, SCRIPTS, "")
        self.project.write("CMakeLists.txt", "project(localip VERSION 9.8.7 LANGUAGES CXX)\n")
        self.project.write("src/main.cpp", "int main() {}\n")
        git = ["git", "-c", "user.name=t", "-c", "user.email=t@t"]
        for command in (["init", "-q"], ["add", "CMakeLists.txt", "src", "tools"],
                        ["commit", "-qm", "x"]):
            subprocess.run(git + command, cwd=self.project.top, check=True)
        self.project.write("untracked.txt", "not the source\n")

    def make(self, top, out, umask="022", zone="UTC"):
        done = subprocess.run(["sh", "-c", 'umask %s && exec "$@"' % umask, "sh",
                               os.path.join(top, "tools", "lib", "source-tarball"), out,
                               "1700000000"], env=dict(os.environ, TZ=zone),
                              capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        with open(out, "rb") as file:
            return hashlib.sha256(file.read()).hexdigest()

    def test_the_tracked_files_with_the_date_the_same_bytes_wherever_made(self):
        first = os.path.join(self.project.top, "first.tar.gz")
        made = self.make(self.project.top, first)
        with tarfile.open(first) as tarball:
            names = sorted(tarball.getnames())
            epoch = tarball.extractfile("localip-9.8.7/SOURCE_DATE_EPOCH").read()
            modes = {member.name: member.mode for member in tarball.getmembers()}
        self.assertEqual(names, ["localip-9.8.7", "localip-9.8.7/CMakeLists.txt",
                                 "localip-9.8.7/SOURCE_DATE_EPOCH", "localip-9.8.7/src",
                                 "localip-9.8.7/src/main.cpp", "localip-9.8.7/tools",
                                 "localip-9.8.7/tools/lib", "localip-9.8.7/tools/lib/signals",
                                 "localip-9.8.7/tools/lib/source-tarball",
                                 "localip-9.8.7/tools/lib/version",
                                 "localip-9.8.7/tools/packages.txt"])
        self.assertEqual(epoch, b"1700000000\n")
        self.assertEqual(modes["localip-9.8.7/src/main.cpp"], 0o644)
        clone = os.path.join(self.project.top, "elsewhere", "clone")
        subprocess.run(["git", "clone", "-q", self.project.top, clone], check=True)
        time.sleep(1)
        again = self.make(clone, os.path.join(self.project.top, "second.tar.gz"), umask="077",
                          zone="Pacific/Kiritimati")
        self.assertEqual(made, again)


if __name__ == "__main__":
    unittest.main(verbosity=2)
