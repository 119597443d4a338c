"""The test command's list of skipped cases (tools/skipped-cases), read
from the results that CTest writes for a project with each kind of skip:
cases of an end-to-end module skipped under localip_run.main(), a
GoogleTest test that GTEST_SKIP skipped, and a CTest test that skipped
itself whole.

The environment gives CMAKE and CTEST, the tools, CXX, the compiler, and
CTEST_CUSTOM, the settings for CTest that the project's build writes."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

PROJECT = """cmake_minimum_required(VERSION 3.20)
project(skips CXX)
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
add_executable(unit unit.cpp)
target_link_libraries(unit PRIVATE GTest::gtest_main)
gtest_discover_tests(unit)
add_test(NAME e2e.module COMMAND "{python}" ${{CMAKE_CURRENT_SOURCE_DIR}}/module.py)
set_tests_properties(e2e.module PROPERTIES SKIP_RETURN_CODE 77
                     ENVIRONMENT "LOCALIP=/bin/true;PYTHONPATH={e2e}")
add_test(NAME whole COMMAND "{python}" -c "raise SystemExit(77)")
set_tests_properties(whole PROPERTIES SKIP_RETURN_CODE 77)
"""

UNIT = """#include <gtest/gtest.h>
TEST(Suite, Runs) { EXPECT_EQ(1, 1); }
TEST(Suite, Skips) { GTEST_SKIP() << "no such device here"; }
"""

MODULE = """import unittest
from localip_run import main

class Cases(unittest.TestCase):
    def test_runs(self):
        # More than CTest keeps of a passing test's output by default.
        print("output " * 1000)

    @unittest.skip("a tool is missing")
    def test_skips(self):
        pass

    def test_skips_one_of_two(self):
        for case in ("first", "second"):
            with self.subTest(case):
                if case == "second":
                    self.skipTest("not here")

if __name__ == "__main__":
    main()
"""


class SkippedCases(unittest.TestCase):
    def test_every_kind_of_skip_is_listed_with_its_reason(self):
        with tempfile.TemporaryDirectory() as folder:
            source, build = os.path.join(folder, "source"), os.path.join(folder, "build")
            os.mkdir(source)
            files = {
                "CMakeLists.txt": PROJECT.format(python=sys.executable,
                                                 e2e=os.path.join(TOP, "tests", "e2e")),
                "unit.cpp": UNIT,
                "module.py": MODULE,
            }
            for name, text in files.items():
                with open(os.path.join(source, name), "w", encoding="utf-8") as file:
                    file.write(text)
            for command in ([os.environ.get("CMAKE", "cmake"), "-S", source, "-B", build,
                             "-DCMAKE_CXX_COMPILER=" + os.environ.get("CXX", "c++")],
                            [os.environ.get("CMAKE", "cmake"), "--build", build]):
                subprocess.run(command, check=True, capture_output=True)
            shutil.copy(os.environ["CTEST_CUSTOM"], build)
            junit = os.path.join(folder, "a-leg.xml")
            subprocess.run([os.environ.get("CTEST", "ctest"), "--test-dir", build,
                            "--output-junit", junit], check=True, capture_output=True)
            done = subprocess.run([os.path.join(TOP, "tools", "skipped-cases"), junit],
                                  check=True, capture_output=True, text=True)
        self.assertEqual(sorted(done.stdout.splitlines()), [
            "a-leg: Suite.Skips: no such device here",
            "a-leg: module.Cases.test_skips: a tool is missing",
            "a-leg: module.Cases.test_skips_one_of_two [second]: not here",
            "a-leg: whole: not run (SKIP_RETURN_CODE=77)",
        ])


if __name__ == "__main__":
    unittest.main(verbosity=2)
