// The console as localip uses it: whole lines out, one line in, every
// operation verified.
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

// Readies the standard handles for the run, once, before the first line:
// from then on a write that cannot go through fails with an error number
// instead of ending the program with a signal.
void StartConsole();

// Writes the text and CR LF to standard output, byte for byte, at once.
// Throws IoFailure when not every byte could be written.
void WriteLine(std::string_view text);

// The same for a line made of pieces, written one after the other.
void WriteLine(std::initializer_list<std::string_view> pieces);

// Reads and discards one line of standard input: up to a line feed, a byte
// 26 or the end of the input. What follows the line is left for the next
// reader of the input. Throws IoFailure when the read fails.
void ReadLine();

#endif
