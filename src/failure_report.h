// The report of a failure that ends a run: three lines on standard error,
// made without memory of its own.
#ifndef LOCALIP_FAILURE_REPORT_H
#define LOCALIP_FAILURE_REPORT_H

#include <cstdint>
#include <string_view>

// Writes the report of a failure to standard error, as far as standard
// error takes it: its kind, the program's file name and where in the
// program it happened, then its message. Allocates nothing, so that it
// serves when memory has run out too; a message too long for the report
// is cut off.
void ReportFailure(std::string_view kind, std::string_view message,
                   std::uintptr_t where) noexcept;

// The report of a failed console read or write: the system's error number,
// and where in the program the read or write was asked for.
void ReportIoFailure(int error, std::uintptr_t where) noexcept;

#endif
