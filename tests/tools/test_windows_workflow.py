"""The workflow for a hosted Windows runner, .github/workflows/windows.yml,
as far as it can be checked without one: it parses, its jobs are the
developer guide's ways of building on Windows (Visual Studio with cl and
clang-cl, MSYS2's MINGW32), each configure and build command is one of
the guide's "Building the Windows program" (with warnings as errors
added), MSYS2 installs the guide's packages, and the version it checks
is the project's."""

import os
import re
import sys
import unittest

try:
    import yaml
except ImportError:
    yaml = None

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
WERROR = " -DLOCALIP_WERROR=ON"


def read(*path):
    with open(os.path.join(TOP, *path), encoding="utf-8") as file:
        return file.read()


def guide_commands():
    """The commands of the guide's section on building the Windows
    program: its code blocks' lines and its code spans."""
    guide = read("CONTRIBUTING.md")
    section = guide.split("## Building the Windows program", 1)[1].split("\n## ", 1)[0]
    blocks = re.findall(r"```[a-z]*\n(.*?)```", section, re.S)
    lines = [line.strip() for block in blocks for line in block.splitlines()]
    spans = re.findall(r"`([^`\n]+)`", re.sub(r"```.*?```", "", section, flags=re.S).replace("\n", " "))
    return set(lines) | set(spans)


@unittest.skipIf(yaml is None, "PyYAML is not installed (Debian package python3-yaml)")
class WindowsWorkflow(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.workflow = yaml.safe_load(read(".github", "workflows", "windows.yml"))
        cls.steps = {name: job["steps"] for name, job in cls.workflow["jobs"].items()}

    def runs(self, job):
        return [line.strip() for step in self.steps[job] if "run" in step
                for line in step["run"].splitlines() if line.strip()]

    def test_jobs_run_on_windows(self):
        self.assertEqual(sorted(self.steps), ["msys2", "visual-studio"])
        for name, job in self.workflow["jobs"].items():
            with self.subTest(name):
                self.assertTrue(job["runs-on"].startswith("windows-"), job["runs-on"])
        self.assertEqual(self.workflow["jobs"]["visual-studio"]["strategy"]["matrix"]["compiler"],
                         ["cl", "clang-cl"])

    def test_each_cmake_command_is_the_guides(self):
        commands = guide_commands()
        for job in self.steps:
            cmake = [line for line in self.runs(job) if line.startswith("cmake ")]
            self.assertTrue(any(" -S " in line for line in cmake), job)
            self.assertTrue(any(line.startswith("cmake --build") for line in cmake), job)
            for line in cmake:
                with self.subTest(job, command=line):
                    if " -S " in line:
                        self.assertTrue(line.endswith(WERROR), line)
                        line = line[:-len(WERROR)]
                    self.assertIn(line, commands)

    def test_msys2_installs_the_guides_packages(self):
        setup = next(step for step in self.steps["msys2"]
                     if step.get("uses", "").startswith("msys2/setup-msys2"))
        self.assertEqual(setup["with"]["msystem"], "MINGW32")
        self.assertIn("pacman -S " + setup["with"]["install"], guide_commands())

    def test_version_checked_is_the_projects(self):
        version = re.search(r"project\(localip VERSION ([0-9.]+)", read("CMakeLists.txt"))[1]
        checked = [step["env"]["LOCALIP_VERSION"] for steps in self.steps.values()
                   for step in steps if "LOCALIP_VERSION" in step.get("env", {})]
        self.assertEqual(checked, [version, version])


if __name__ == "__main__":
    unittest.main(verbosity=2, argv=sys.argv[:1])
