"""The test command's list of skipped cases (tools/lib/skipped-cases), read
from the results that CTest, pytest and GoogleTest write for a project
with each kind of skip: cases of a test module run as the end-to-end
modules are (tests/pytest_module.cmake, tests/e2e/pytest.ini), some and
all of them skipped, a GoogleTest test that GTEST_SKIP skipped, and a
CTest test that skipped itself whole.

The environment gives CMAKE and CTEST, the tools, and CXX, the compiler."""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

TOP = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

PROJECT = """cmake_minimum_required(VERSION 3.21)
project(skips CXX)
enable_testing()
find_package(GTest REQUIRED)
include(GoogleTest)
include([==[{top}/tests/pytest_module.cmake]==])
set(results ${{CMAKE_BINARY_DIR}}/results)
localip_test_results(${{results}})
add_executable(unit unit.cpp)
target_link_libraries(unit PRIVATE GTest::gtest_main)
gtest_discover_tests(unit XML_OUTPUT_DIR ${{results}} PROPERTIES FIXTURES_REQUIRED localip_results)
foreach(module some_skipped all_skipped one_fails)
  localip_pytest_module(${{module}} [==[{python}]==] ${{CMAKE_SOURCE_DIR}}/${{module}}.py ${{results}})
endforeach()
add_test(NAME whole COMMAND [==[{python}]==] -c "raise SystemExit(77)")
set_tests_properties(whole PROPERTIES SKIP_RETURN_CODE 77)
"""

UNIT = """#include <gtest/gtest.h>
TEST(Suite, Runs) { EXPECT_EQ(1, 1); }
TEST(Suite, Skips) { GTEST_SKIP() << "no such device here"; }
"""

MODULES = {
    "some_skipped": """import unittest

class Cases(unittest.TestCase):
    def test_runs(self):
        for case in ("first", "second"):
            with self.subTest(case):
                pass

    @unittest.skip("a tool is missing")
    def test_skips(self):
        pass
""",
    "all_skipped": """import unittest

@unittest.skip("no namespaces here")
class Cases(unittest.TestCase):
    def test_one(self):
        pass

    def test_two(self):
        pass
""",
    "one_fails": """import unittest

class Cases(unittest.TestCase):
    def test_fails(self):
        self.fail("as it should")

    @unittest.skip("not here")
    def test_skips(self):
        pass
""",
}


class SkippedCases(unittest.TestCase):
    def test_every_kind_of_skip_is_listed_with_its_reason(self):
        with tempfile.TemporaryDirectory() as folder:
            # A path as odd as a clone's may be: a space, a quote, a '$'.
            odd = os.path.join(folder, "a space, a ' and a $HOME")
            source, build = os.path.join(odd, "source"), os.path.join(odd, "build")
            os.makedirs(source)
            shutil.copy(os.path.join(TOP, "tests", "e2e", "pytest.ini"), source)
            files = {"CMakeLists.txt": PROJECT.format(top=TOP, python=sys.executable),
                     "unit.cpp": UNIT}
            files.update((module + ".py", text) for module, text in MODULES.items())
            for name, text in files.items():
                with open(os.path.join(source, name), "w", encoding="utf-8") as file:
                    file.write(text)
            cmake = os.environ.get("CMAKE", "cmake")
            for command in ([cmake, "-S", source, "-B", build,
                             "-DCMAKE_CXX_COMPILER=" + os.environ.get("CXX", "c++")],
                            [cmake, "--build", build]):
                subprocess.run(command, check=True, capture_output=True)
            junit = os.path.join(folder, "a-leg.xml")
            done = subprocess.run([os.environ.get("CTEST", "ctest"), "--test-dir", build,
                                   "--output-junit", junit], capture_output=True, text=True)
            self.assertNotEqual(done.returncode, 0, "the failing module failed nothing")
            status = {test.get("name"): test.get("status")
                      for test in ElementTree.parse(junit).iter("testcase")}
            listed = subprocess.run([os.path.join(TOP, "tools", "lib", "skipped-cases"), "a-leg",
                                     junit, os.path.join(build, "results")],
                                    check=True, capture_output=True, text=True)
            # A package build's ctest writes no JUnit file: the result files alone.
            without_junit = subprocess.run([os.path.join(TOP, "tools", "lib", "skipped-cases"),
                                            "a-leg", "-", os.path.join(build, "results")],
                                           check=True, capture_output=True, text=True)
            # That module again alone, now dying before it writes its
            # results: the earlier run's are not taken for its.
            with open(os.path.join(source, "some_skipped.py"), "w", encoding="utf-8") as file:
                file.write("import os, signal\nos.kill(os.getpid(), signal.SIGKILL)\n")
            subprocess.run([os.environ.get("CTEST", "ctest"), "--test-dir", build,
                            "-R", "^some_skipped$", "--output-junit", junit],
                           capture_output=True, text=True)
            again = sorted(subprocess.run(
                [os.path.join(TOP, "tools", "lib", "skipped-cases"), "a-leg", junit,
                 os.path.join(build, "results")],
                check=True, capture_output=True, text=True).stdout.splitlines())
        self.assertEqual(status, {"Suite.Runs": "run", "Suite.Skips": "notrun",
                                  "some_skipped": "run", "all_skipped": "notrun",
                                  "one_fails": "fail", "whole": "notrun", "results.clear": "run"})
        self.assertEqual(sorted(listed.stdout.splitlines()), [
            "a-leg: Suite.Skips: no such device here",
            "a-leg: all_skipped.Cases.test_one: no namespaces here",
            "a-leg: all_skipped.Cases.test_two: no namespaces here",
            "a-leg: one_fails.Cases.test_skips: not here",
            "a-leg: some_skipped.Cases.test_skips: a tool is missing",
            "a-leg: whole: not run (SKIP_RETURN_CODE=77)",
        ])
        # Only a test that wrote no result file of its own goes unseen.
        self.assertEqual(sorted(without_junit.stdout.splitlines()),
                         sorted(listed.stdout.splitlines())[:-1])
        self.assertEqual(again, ["none"])

    def test_results_that_are_not_there_are_no_skipped_case(self):
        # A leg that failed before its tests ran: no JUnit file, no folder.
        with tempfile.TemporaryDirectory() as folder:
            gone = os.path.join(folder, "gone")
            for junit in (gone + ".xml", "-"):
                with self.subTest(junit=junit):
                    listed = subprocess.run(
                        [os.path.join(TOP, "tools", "lib", "skipped-cases"), "a-leg", junit,
                         os.path.join(gone, "test-results")],
                        capture_output=True, text=True)
                    self.assertEqual((listed.returncode, listed.stdout, listed.stderr),
                                     (0, "none\n", ""))


if __name__ == "__main__":
    unittest.main(verbosity=2)
