"""tools/run-tests, make test's script, over legs of the test's own (each a
script in place of a preset): it exits non-zero when a leg failed, when no
leg could run, and, with LOCALIP_ALL_LEGS=1, when a leg lacks what it
needs; it names each leg's outcome; interrupted, it ends every process of
the running leg and exits non-zero."""

import os
import signal
import subprocess
import time
import unittest

from fixture import Project

SCRIPTS = ["tools/run-tests", "tools/setup", "tools/lib/table", "tools/lib/missing",
           "tools/lib/find-python", "tools/lib/skipped-cases", "tools/lib/contain",
           "tools/lib/processes.py"]


def table(*legs):
    return "every every -\ncases cases -\n" + "".join("%s\n" % leg for leg in legs)


class RunTests(unittest.TestCase):
    def project(self, *legs, scripts=None):
        project = Project(self, SCRIPTS, table(*legs))
        # apt-get knows none of the legs' packages, as the real one does not.
        project.stand_in("apt-get", 'echo "E: Unable to locate package $4"; exit 100')
        for name, body in (scripts or {}).items():
            project.write("tools/" + name, "#!/bin/sh\n%s\n" % body, 0o755)
        return project

    def run_tests(self, project, **env):
        return project.run("tools/run-tests", env=dict({"LOCALIP_NO_INSTALL": "1"}, **env))

    def test_the_outcome_follows_the_legs(self):
        scripts = {"good": "echo good ran", "bad": "exit 3", "other": "exit 0"}
        for legs, env, status, summary in (
                (["good own -", "other own -"], {}, 0, ["good: passed", "other: passed"]),
                (["good own -", "bad own -"], {}, 1, ["good: passed", "bad: FAILED"]),
                (["bad own -", "good own -"], {}, 1, ["bad: FAILED", "good: passed"]),
                (["good own -", "absent own - pkg-x=/no/such/path"], {}, 0,
                 ["good: passed", "absent: skipped (missing: /no/such/path (pkg-x))"]),
                (["good own -", "absent own - pkg-x=/no/such/path"], {"LOCALIP_ALL_LEGS": "1"}, 1,
                 ["good: passed", "absent: skipped (missing: /no/such/path (pkg-x))"]),
                (["absent own - pkg-x=/no/such/path"], {}, 1,
                 ["absent: skipped (missing: /no/such/path (pkg-x))"]),
                (["good own -", "far foreign -"], {"LOCALIP_ALL_LEGS": "1"}, 0,
                 ["good: passed", "far: passed"])):
            with self.subTest(legs=legs, env=env):
                project = self.project(*legs, scripts=dict(scripts, far="exit 0"))
                done = self.run_tests(project, **env)
                self.assertEqual(done.returncode, status, done.stdout + done.stderr)
                listed = done.stdout.split("=== legs\n", 1)[1].split("===", 1)[0]
                self.assertEqual(listed.splitlines(), ["  " + line for line in summary])
                if status and summary == ["absent: skipped (missing: /no/such/path (pkg-x))"]:
                    self.assertIn("no leg could run", done.stderr)

    def test_an_interruption_ends_the_whole_leg(self):
        marker = "localip-leg-%d" % os.getpid()
        project = self.project("slow own -", scripts={
            "slow": "(exec -a %s-a sleep 600) & (exec -a %s-b sleep 600) & echo started; wait"
                    % (marker, marker)})
        env = {name: value for name, value in os.environ.items()
               if not name.startswith("LOCALIP_")}
        env.update(PATH=project.bin + os.pathsep + os.environ["PATH"], LOCALIP_NO_INSTALL="1")
        child = subprocess.Popen(["tools/run-tests"], cwd=project.top, env=env,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True)
        for line in child.stdout:
            if line == "started\n":
                break
        child.send_signal(signal.SIGTERM)
        status = child.wait(timeout=30)
        child.stdout.close()
        self.assertEqual(status, 1)
        time.sleep(0.2)
        left = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/cmdline" % pid, "rb") as file:
                    if marker.encode() in file.read():
                        left.append(pid)
            except OSError:
                pass
        self.assertEqual(left, [], "the leg's processes outlived the interruption")


if __name__ == "__main__":
    unittest.main(verbosity=2)
