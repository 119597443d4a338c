// The last resort for a failure that nothing caught, with any C++
// run-time (libc++ among them): instead of aborting, the program writes
// its own failure report and ends with status 1, as after any other
// failure. The handler is installed before main runs.
#include <exception>

#include "failure_report.h"

namespace {

const std::terminate_handler kPreviousHandler = std::set_terminate(ReportUncaughtFailure);

}  // namespace
