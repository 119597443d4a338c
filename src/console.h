// The console as localip uses it: whole lines out, one line in, every
// operation verified. A read or write that fails ends the run where it
// happens: the failure report on standard error, then status 1.
#ifndef LOCALIP_CONSOLE_H
#define LOCALIP_CONSOLE_H

#include <initializer_list>
#include <string_view>

// Writes the text and CR LF to standard output, byte for byte, at once.
// When not every byte could be written, the run ends with the report,
// which gives the place of this call in the program.
void WriteLine(std::string_view text);

// The same for a line made of pieces, written one after the other.
void WriteLine(std::initializer_list<std::string_view> pieces);

// Reads and discards one line of standard input: up to a line feed, a byte
// 26 or the end of the input. What follows the line is left for the next
// reader of the input. When the read fails, the run ends with the report.
void ReadLine();

#endif
