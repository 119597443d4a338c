// A failure that nothing catches ends the program with the failure report
// and status 1, not with an abort.
#include <exception>

#include <gtest/gtest.h>

#include "failure_report.h"

namespace {

// A rethrow with no failure in flight, which nothing can catch.
// cppcheck-suppress rethrowNoCurrentException
void RethrowNothing() { throw; }

TEST(TerminateDeathTest, UncaughtFailureGivesReportAndStatusOne)
{
    // Line ends as white space: on Windows the test reads standard error as
    // text.
    const char* report =
        "Exception Terminate in module .+ at 00000000\\.\\s+"
        "A failure that nothing handled stopped the program\\.\\s+$";
    // As the program does first thing in main.
    InstallLastResort();
    EXPECT_EXIT(std::terminate(), ::testing::ExitedWithCode(1), report);
    EXPECT_EXIT(RethrowNothing(), ::testing::ExitedWithCode(1), report);
}

}  // namespace
