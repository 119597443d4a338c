// The report of a failed console read or write, which ends the run: three
// lines on standard error, made without memory of its own.
#ifndef LOCALIP_FAILURE_REPORT_H
#define LOCALIP_FAILURE_REPORT_H

#include <cstdint>

// Writes the report to standard error, as far as standard error takes it:
// the program's file name, where in the program the read or write was
// asked for, and the system's error number. Allocates nothing, so that it
// serves when memory has run out too.
void ReportIoFailure(int error, std::uintptr_t where) noexcept;

#endif
