// The report that ends a run after a failure: three lines on standard
// error, made without memory of its own, then status 1.
#ifndef LOCALIP_FAILURE_REPORT_H
#define LOCALIP_FAILURE_REPORT_H

#include <cstdint>
#include <string_view>

#include "console.h"

// Writes the report of a failure that stopped the program to standard
// error, as far as standard error takes it. Allocates nothing, so that it
// serves when memory has run out too; a message too long for the report
// is cut off.
void ReportFailure(std::string_view kind, std::string_view message,
                   std::uintptr_t where) noexcept;

// The report of a failed console read or write.
void ReportIoFailure(const IoFailure& failure) noexcept;

// Makes ReportUncaughtFailure the last resort of the C++ run-time, for a
// failure that nothing catches. Called once, first thing in main.
void InstallLastResort();

// The end of a run that a failure nothing caught has stopped: the report,
// then status 1. A failure on the way there ends it at once with status 1.
[[noreturn]] void ReportUncaughtFailure() noexcept;

#endif
