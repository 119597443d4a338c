"""make dist (tools/dist) where one of its tools is missing or fails,
in a copy of the source with a PATH of its own: every other file is
made, the run says which it left out and why, and nothing of the run is
left outside dist/ (no rpm-tmp.* script of rpmbuild's, nothing in
TMPDIR).

The PATH holds every program of the caller's PATH but git (the copy is no
checkout: its tarball is left out), the cross compilers and clang (their
files are left out too), so that only this machine's .deb and RPM are
built; and then without eu-strip, which rpmbuild's find-debuginfo strips
the program with, or with an eu-strip that fails."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# What the .deb and the RPM need, which the test needs to be there.
NEEDED = ["cmake", "cpack", "c++", "dpkg-deb", "dpkg-shlibdeps", "file", "fakeroot",
          "rpmbuild", "find-debuginfo", "eu-strip"]
LEFT_OUT_PREFIXES = ("aarch64-linux-gnu-", "arm-linux-gnueabihf-", "i686-w64-mingw32-")
LEFT_OUT = {"git", "clang++", "ld.lld", "eu-strip"}

CASES = [
    # case, eu-strip's script (None: none), the run's status, its line
    ("eu-strip missing", None, 0, "left out: localip-{version}-1.{rpm}.rpm and "
     "localip-debuginfo-{version}-1.{rpm}.rpm: elfutils (eu-strip) is not installed"),
    ("eu-strip failing", "#!/bin/sh\necho 'eu-strip: failing on purpose' >&2\nexit 1\n", 1,
     "FAILED: localip-{version}-1.{rpm}.rpm and localip-debuginfo-{version}-1.{rpm}.rpm: "
     "its package failed (its log is above)"),
]


def source_copy(target):
    """The source without its builds and release files."""
    def ignored(folder, names):
        return [name for name in names
                if name in (".git", "__pycache__")
                or (folder == TOP and name in ("dist", "staging"))
                or os.path.exists(os.path.join(folder, name, "CMakeCache.txt"))]
    shutil.copytree(TOP, target, symlinks=True, ignore=ignored)


def path_folder(target, eu_strip):
    """A folder of links to the caller's programs but those left out, with
    EU_STRIP as eu-strip where it is not None."""
    os.mkdir(target)
    for folder in os.environ["PATH"].split(os.pathsep):
        if not os.path.isdir(folder):
            continue
        for name in os.listdir(folder):
            program = os.path.join(folder, name)
            link = os.path.join(target, name)
            if (name in LEFT_OUT or name.startswith(LEFT_OUT_PREFIXES) or os.path.lexists(link)
                    or not os.access(program, os.X_OK) or os.path.isdir(program)):
                continue
            os.symlink(program, link)
    if eu_strip is not None:
        with open(os.path.join(target, "eu-strip"), "w") as file:
            file.write(eu_strip)
        os.chmod(os.path.join(target, "eu-strip"), 0o755)


def plain_folder():
    """The temporary folder, or /tmp where its path has more than letters,
    digits and "/._-": tools/dist gives the compiler its folders' paths
    within CXXFLAGS, whose words a space would split."""
    folder = tempfile.gettempdir()
    return folder if re.fullmatch(r"[A-Za-z0-9/._-]+", folder) else "/tmp"


def rpm_scripts_naming(text):
    """rpmbuild's scripts in /var/tmp that name TEXT."""
    found = []
    for name in os.listdir("/var/tmp"):
        if name.startswith("rpm-tmp."):
            try:
                with open(os.path.join("/var/tmp", name), errors="replace") as file:
                    if text in file.read():
                        found.append(name)
            except OSError:
                pass
    return found


class DistWithoutATool(unittest.TestCase):
    def test_the_other_files_are_made_and_nothing_is_left(self):
        missing = [tool for tool in NEEDED if shutil.which(tool) is None]
        if missing:
            self.skipTest("make dist's .deb and RPM need %s, which this machine lacks"
                          % " ".join(missing))
        arch = subprocess.run(["dpkg", "--print-architecture"], capture_output=True,
                              text=True, check=True).stdout.strip()
        with open(os.path.join(TOP, "CMakeLists.txt")) as file:
            version = next(line.split()[2] for line in file
                           if line.startswith("project(localip VERSION"))
        with tempfile.TemporaryDirectory(dir=plain_folder()) as work:
            for case, eu_strip, status, line in CASES:
                with self.subTest(case):
                    here = os.path.join(work, case.replace(" ", "-"))
                    source = os.path.join(here, "localip")
                    temporary = os.path.join(here, "tmp")
                    source_copy(source)
                    path_folder(os.path.join(here, "bin"), eu_strip)
                    os.mkdir(temporary)
                    run = subprocess.run(
                        [os.path.join(source, "tools", "dist")], capture_output=True,
                        text=True, timeout=600,
                        env=dict(os.environ, PATH=os.path.join(here, "bin"),
                                 TMPDIR=temporary, SOURCE_DATE_EPOCH="1700000000"))
                    output = run.stdout + run.stderr
                    self.assertEqual(run.returncode, status, output)
                    rpm = os.uname().machine
                    self.assertIn(line.format(arch=arch, rpm=rpm, version=version), output)
                    # Each file is made or named with its reason.
                    self.assertNotIn("no step said why", output)
                    for other in ("localip-%s.tar.gz: not a git checkout" % version,
                                  "localip_%s_arm64.deb" % version,
                                  "localip-%s-x86_64-linux-musl.tar.gz and localip-%s-x86_64-"
                                  "linux-musl-debug.tar.gz: clang++" % (version, version),
                                  "localip-%s-win32.zip" % version):
                        self.assertIn("left out: " + other, output)
                    made = sorted(os.listdir(os.path.join(source, "dist")))
                    self.assertEqual(made, ["SHA256SUMS", "localip-dbgsym_%s_%s.ddeb"
                                            % (version, arch),
                                            "localip_%s_%s.deb" % (version, arch)], output)
                    self.assertEqual(os.listdir(temporary), [])
                    self.assertEqual(rpm_scripts_naming(here), [])


if __name__ == "__main__":
    unittest.main(verbosity=2, argv=sys.argv[:1])
