// The console as localip uses it: whole lines out, one line in, every
// operation verified, and the report that ends a run after a failure.
#ifndef LOCALIP_CONSOLE_H
#define LOCALIP_CONSOLE_H

#include <cstdint>
#include <string>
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

// Reads and discards one line of standard input: up to a line feed, a byte
// 26 or the end of the input. Throws IoFailure when the read fails.
void ReadLine();

// Writes the report of a failure that stopped the program to standard
// error, as far as standard error takes it.
void ReportFailure(std::string_view kind, std::string_view message, std::uintptr_t where);

// The report of a failed console read or write.
void ReportIoFailure(const IoFailure& failure);

// Signed decimal: "-12", "0", "10092".
std::string DecimalText(int value);

// Upper-case hexadecimal without leading zeros: "C800000A", "0".
std::string HexText(std::uint32_t value);

// Upper-case hexadecimal padded with zeros to at least eight digits:
// "00000000" for a null pointer.
std::string AddressText(std::uintptr_t address);

#endif
