"""tools/clean, make clean's script, in a small checkout of its own: it
removes the CMake build folders, dist/ and staging/ inside the source
folder and names each; it leaves, with the reason, a folder outside the
source folder (also when reached through a link), a symbolic link, a
folder that is no build folder, and one that holds a file that git
tracks; where git cannot say what it tracks, it removes nothing."""

import os
import shutil
import subprocess
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def build_folder(path):
    os.makedirs(path)
    with open(os.path.join(path, "CMakeCache.txt"), "w") as file:
        file.write("# a build\n")


@unittest.skipUnless(shutil.which("git"), "git is not installed (Debian package git)")
class Clean(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.work, True)
        self.source = os.path.join(self.work, "source")
        os.makedirs(os.path.join(self.source, "tools"))
        shutil.copy(os.path.join(TOP, "tools", "clean"), os.path.join(self.source, "tools"))
        self.outside = os.path.join(self.work, "outside")
        build_folder(self.outside)
        build_folder(os.path.join(self.work, "elsewhere"))
        build_folder(os.path.join(self.source, "build-tracked"))
        git = ["git", "-C", self.source, "-c", "user.name=t", "-c", "user.email=t@t"]
        for command in (["init", "-q"], ["add", "tools", "build-tracked"], ["commit", "-qm", "x"]):
            subprocess.run(git + command, check=True)
        for name in ("build", "build-clang", "dist", "staging", "build-named"):
            build_folder(os.path.join(self.source, name))
        os.makedirs(os.path.join(self.source, "build-notes"))
        os.symlink(self.outside, os.path.join(self.source, "build-link"))
        os.symlink(self.work, os.path.join(self.source, "up"))

    def clean(self, *folders, path=None):
        env = dict(os.environ)
        if path is not None:
            env["PATH"] = path
        return subprocess.run([os.path.join(self.source, "tools", "clean"), *folders],
                              cwd=self.work, env=env, capture_output=True, text=True)

    def test_each_folder_is_removed_or_left_with_its_reason(self):
        done = self.clean("build-named", "../outside", os.path.join(self.source, "up", "elsewhere"),
                          os.path.join(self.source, "build-tracked"))
        self.assertEqual(done.returncode, 0, done.stderr)
        lines = done.stdout.splitlines()
        for line in ("removing build-named/", "removing build/", "removing build-clang/",
                     "removing dist/", "removing staging/",
                     "leaving ../outside: outside the source folder",
                     "leaving %s/up/elsewhere: outside the source folder" % self.source,
                     "leaving %s/build-tracked: it holds files that git tracks" % self.source,
                     "leaving build-link: a symbolic link",
                     "leaving build-notes: no CMake build folder (no CMakeCache.txt), nor dist/ "
                     "or staging/"):
            with self.subTest(line=line):
                self.assertIn(line, lines)
        self.assertEqual(sorted(os.listdir(self.source)),
                         [".git", "build-link", "build-notes", "build-tracked", "tools", "up"])
        self.assertTrue(os.path.isfile(os.path.join(self.outside, "CMakeCache.txt")))

    def test_where_git_fails_nothing_is_removed(self):
        fake = os.path.join(self.work, "bin")
        os.makedirs(fake)
        for name, body in (("git", "exit 128"),):
            with open(os.path.join(fake, name), "w") as file:
                file.write("#!/bin/sh\n%s\n" % body)
            os.chmod(os.path.join(fake, name), 0o755)
        for what, path in (("git failing", fake + os.pathsep + os.environ["PATH"]),
                           ("no git", fake + os.pathsep + "/nonexistent")):
            with self.subTest(what):
                if what == "no git":
                    os.remove(os.path.join(fake, "git"))
                    for tool in ("bash", "dirname", "realpath", "rm", "sed"):
                        found = shutil.which(tool)
                        if found and not os.path.exists(os.path.join(fake, tool)):
                            os.symlink(found, os.path.join(fake, tool))
                done = self.clean("build-named", path=path)
                self.assertEqual(done.returncode, 1, done.stdout)
                self.assertIn("removing nothing", done.stderr)
                self.assertTrue(os.path.isdir(os.path.join(self.source, "build-named")))
                self.assertTrue(os.path.isdir(os.path.join(self.source, "build")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
