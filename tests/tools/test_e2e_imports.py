"""Every end-to-end module imports where Python lacks POSIX's own modules,
as on Windows itself (resource, pty, termios, tty, fcntl, grp, pwd): what
needs them is skipped there, with its reason, rather than the module
failing to load. Each module is imported in a Python of its own in which
those modules cannot be imported, for a Windows program's path."""

import importlib.util
import os
import subprocess
import sys
import unittest

E2E = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "e2e")
POSIX_ONLY = ("resource", "pty", "termios", "tty", "fcntl", "grp", "pwd")
# What a module imports besides Python's own library, which this Python
# may lack: the Windows program's test reads headers with pefile.
NEEDS = {"test_windows_program": "pefile"}



def modules():
    return sorted(name[:-3] for name in os.listdir(E2E)
                  if name.startswith("test_") and name.endswith(".py"))


class WithoutPosixModules(unittest.TestCase):
    def test_every_module_imports(self):
        self.assertTrue(modules())
        for module in modules():
            with self.subTest(module):
                needed = NEEDS.get(module)
                if needed and importlib.util.find_spec(needed) is None:
                    self.skipTest("%s imports %s, which this Python lacks" % (module, needed))
                script = ("import importlib, sys\n"
                          "for name in %r:\n"
                          "    sys.modules[name] = None\n"
                          "sys.path.insert(0, %r)\n"
                          "importlib.import_module(%r)\n" % (POSIX_ONLY, E2E, module))
                done = subprocess.run([sys.executable, "-c", script], capture_output=True,
                                      text=True, timeout=120, cwd=E2E,
                                      env=dict(os.environ, LOCALIP="localip.exe",
                                               LOCALIP_LAUNCHER="",
                                               PYTHONDONTWRITEBYTECODE="1"))
                self.assertEqual(done.returncode, 0, done.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2, argv=sys.argv[:1])
