// The standard handles at the level of bytes, one implementation for each
// platform. Each routine returns 0 or the system's error number.
#ifndef LOCALIP_STD_HANDLES_H
#define LOCALIP_STD_HANDLES_H

#include <cstddef>

enum class StdStream { Output, Error };

// Writes all size bytes, waiting while the handle takes no more for now.
// A reader that has gone, or a file that may grow no further, is an error,
// never a signal.
int WriteAll(StdStream stream, const char* data, std::size_t size);

// Reads one byte of standard input into byte, or sets at_end at its end,
// waiting while there is nothing to read yet.
int ReadByte(char& byte, bool& at_end);

#endif
