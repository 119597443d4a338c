// The last resort of GCC's C++ run-time (libstdc++), for a failure that
// nothing caught: instead of aborting with a core dump, the program writes
// its own failure report and ends with status 1, as after any other
// failure.
//
// Defining the handler under the run-time's own name, which the run-time
// installs before main, also keeps the run-time's version of it, and the
// symbol demangler that version needs, out of the statically linked
// program: some 40 KiB fewer pages to map at every start.
#include "failure_report.h"

// The handler below is the run-time's own from the start: nothing to set.
void InstallLastResort() {}

namespace __gnu_cxx {

// The run-time's name, reserved to it, is the point here.
void __verbose_terminate_handler();  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

void __verbose_terminate_handler()  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
{
    ReportUncaughtFailure();
}

}  // namespace __gnu_cxx
