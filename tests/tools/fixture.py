"""A small project for the tests of tools/: a folder of its own with copies
of the scripts named, a table of legs and tasks of the test's own in place
of tools/packages.txt, and a folder of stand-in programs put first on the
PATH."""

import os
import shutil
import subprocess
import tempfile

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Project:
    def __init__(self, case, scripts, table):
        self.top = tempfile.mkdtemp()
        case.addCleanup(shutil.rmtree, self.top, True)
        for script in scripts:
            target = os.path.join(self.top, script)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copy(os.path.join(TOP, script), target)
        self.write("tools/packages.txt", table)
        self.bin = os.path.join(self.top, "stand-ins")
        os.makedirs(self.bin)

    def write(self, path, text, mode=0o644):
        path = os.path.join(self.top, path)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as file:
            file.write(text)
        os.chmod(path, mode)

    def stand_in(self, name, body):
        """A program NAME on the PATH, a shell script with BODY."""
        self.write(os.path.join("stand-ins", name), "#!/bin/sh\n" + body + "\n", 0o755)

    def run(self, *command, env=None):
        """Runs command in the project, with the stand-ins first on the
        PATH and without what the caller's own test command was given
        (BUILD, CMAKE_FLAGS, LOCALIP_...), as make test runs the tests."""
        environment = {name: value for name, value in os.environ.items()
                       if not name.startswith("LOCALIP_") and name not in ("BUILD", "CMAKE_FLAGS")}
        environment["PATH"] = self.bin + os.pathsep + os.environ["PATH"]
        environment.update(env or {})
        return subprocess.run(command, cwd=self.top, env=environment, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=300)
