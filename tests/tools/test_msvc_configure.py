"""The configure step with MSVC's command line, through CMake's own
modules for it, driven by clang-cl for 32-bit Windows (there is no
Windows C library here to link against, so CMake's checks compile
without linking): a Release build by default; cl's warnings, /W4 (and
/WX with LOCALIP_WERROR), /GR- and /EHs-c- after CMake's /GR /EHsc, and
none of GCC's options; the header's
Windows 5.1 and no manifest of the linker's through the linker's own
options, and none of the GNU linker's; no objcopy step; and the tests
configure with BUILD_TESTING on.

The environment gives CMAKE, the tool."""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
TOOLS = ("clang-cl", "lld-link", "llvm-lib", "llvm-rc", "llvm-mt")


def llvm_tools():
    """LLVM's programs that CMake's MSVC modules call, from LLVM's own
    folder, or why they cannot be had."""
    if not shutil.which("llvm-config"):
        return None, "llvm-config is not installed (Debian package llvm)"
    folder = subprocess.run(["llvm-config", "--bindir"], capture_output=True, text=True,
                            timeout=60).stdout.strip()
    paths = {tool: os.path.join(folder, tool) for tool in TOOLS}
    missing = [tool for tool, path in paths.items() if not os.access(path, os.X_OK)]
    if missing:
        return None, "%s not in %s (Debian packages clang-tools, lld)" % (", ".join(missing),
                                                                          folder)
    return paths, None


TOOL_PATHS, MISSING = llvm_tools()
if not MISSING and not shutil.which("ninja"):
    MISSING = "ninja is not installed (Debian package ninja-build)"

TOOLCHAIN = """
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)
set(CMAKE_C_COMPILER "{clang-cl}")
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_CXX_COMPILER "{clang-cl}")
set(CMAKE_CXX_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_LINKER "{lld-link}")
set(CMAKE_AR "{llvm-lib}")
set(CMAKE_RC_COMPILER "{llvm-rc}")
set(CMAKE_MT "{llvm-mt}")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
"""


@unittest.skipIf(MISSING, MISSING)
class MsvcConfigure(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.work)
        self.toolchain = os.path.join(self.work, "clang-cl.cmake")
        with open(self.toolchain, "w") as file:
            file.write(TOOLCHAIN.format(**TOOL_PATHS))

    def configure(self, name, *options):
        folder = os.path.join(self.work, name)
        done = subprocess.run([os.environ["CMAKE"], "-S", TOP, "-B", folder, "-G", "Ninja",
                               "-DCMAKE_TOOLCHAIN_FILE=" + self.toolchain, *options],
                              capture_output=True, text=True, timeout=600)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        return folder

    def test_program_gets_msvcs_own_options(self):
        for werror in ("OFF", "ON"):
            with self.subTest(LOCALIP_WERROR=werror):
                folder = self.configure("werror-" + werror, "-DBUILD_TESTING=OFF",
                                        "-DLOCALIP_WERROR=" + werror)
                with open(os.path.join(folder, "CMakeCache.txt")) as file:
                    build_type = re.search(r"^CMAKE_BUILD_TYPE:STRING=(.*)$", file.read(), re.M)
                self.assertEqual(build_type[1], "Release")
                with open(os.path.join(folder, "compile_commands.json")) as file:
                    commands = {os.path.basename(entry["file"]): entry["command"].split()
                                for entry in json.load(file) if entry["file"].endswith(".cpp")}
                self.assertIn("console.cpp", commands)
                for source, words in commands.items():
                    self.assertIn("/W4", words, source)
                    for option, cmake_default in (("/GR-", "/GR"), ("/EHs-c-", "/EHsc")):
                        self.assertIn(option, words, source)
                        self.assertNotIn(cmake_default, words[words.index(option):], source)
                    self.assertEqual("/WX" in words, werror == "ON", source)
                    gnu = [word for word in words if re.match(r"-(W|f|Wl,)", word)]
                    self.assertEqual(gnu, [], source)
                with open(os.path.join(folder, "build.ninja")) as file:
                    rules = file.read()
                link = re.search(r"^build localip\.exe: .*?\n  LINK_FLAGS = (.*)$", rules,
                                 re.M | re.S)
                self.assertIsNotNone(link)
                words = link[1].split("\n")[0].split()
                for option in ("/SUBSYSTEM:CONSOLE,5.01", "/OSVERSION:5.1", "/MANIFEST:NO"):
                    self.assertIn(option, words)
                self.assertEqual([word for word in words if word.startswith("-Wl,")], [])
                self.assertNotIn("objcopy", rules)

    def test_tests_configure(self):
        self.configure("tests", "-DBUILD_TESTING=ON", "-DLOCALIP_TESTS_REQUIRED=OFF")


if __name__ == "__main__":
    unittest.main(verbosity=2, argv=sys.argv[:1])
