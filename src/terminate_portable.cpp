// The last resort for a failure that nothing caught, with any C++
// run-time (libc++ among them): instead of aborting, the program writes
// its own failure report and ends with status 1, as after any other
// failure.
#include <exception>

#include "failure_report.h"

void InstallLastResort() { std::set_terminate(ReportUncaughtFailure); }
