// The console as localip uses it: whole lines out, one line in, every
// operation verified, and the report that ends a run after a failure.
#ifndef LOCALIP_CONSOLE_H
#define LOCALIP_CONSOLE_H

#include <cstdint>
#include <initializer_list>
#include <string_view>

// A console read or write that failed: the system's error number and the
// code address of the routine in which it failed.
struct IoFailure {
    int error;
    std::uintptr_t where;
};

// Writes the text and CR LF to standard output, byte for byte, at once.
// Throws IoFailure when not every byte could be written.
void WriteLine(std::string_view text);

// The same for a line made of pieces, written one after the other.
void WriteLine(std::initializer_list<std::string_view> pieces);

// Reads and discards one line of standard input: up to a line feed, a byte
// 26 or the end of the input. Throws IoFailure when the read fails.
void ReadLine();

// Writes the report of a failure that stopped the program to standard
// error, as far as standard error takes it. Allocates nothing, so that it
// serves when memory has run out too; a message too long for the report
// is cut off.
void ReportFailure(std::string_view kind, std::string_view message,
                   std::uintptr_t where) noexcept;

// The report of a failed console read or write.
void ReportIoFailure(const IoFailure& failure) noexcept;

// The end of a run that a failure nothing caught has stopped: the report,
// then status 1. A failure on the way there ends it at once with status 1.
[[noreturn]] void ReportUncaughtFailure() noexcept;

#endif
