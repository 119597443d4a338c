// The standard handles at the level of bytes, one implementation for each
// platform. Each routine returns 0 or the system's error number.
#ifndef LOCALIP_CONSOLE_IO_H
#define LOCALIP_CONSOLE_IO_H

#include <cstddef>
#include <string>

enum class StdStream { Output, Error };

// Writes all size bytes; a reader that has gone is an error, never a signal.
int WriteAll(StdStream stream, const char* data, std::size_t size);

// Reads one byte of standard input into byte, or sets at_end at its end.
int ReadByte(char& byte, bool& at_end);

// The file name of the running program, without its folder.
std::string ProgramFileName();

#endif
