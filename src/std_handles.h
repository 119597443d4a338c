// The standard handles at the level of bytes, one implementation for each
// platform. Each routine returns 0 or the system's error number.
#ifndef LOCALIP_STD_HANDLES_H
#define LOCALIP_STD_HANDLES_H

#include <cstddef>
#include <string_view>

enum class StdStream { Output, Error };

// Writes all size bytes, waiting while the handle takes no more for now.
// A reader that has gone, or a file that may grow no further, is an error,
// never a signal.
int WriteAll(StdStream stream, const char* data, std::size_t size);

// Reads one byte of standard input into byte, or sets at_end at its end,
// waiting while there is nothing to read yet.
int ReadByte(char& byte, bool& at_end);

// Room for the longest file name that a folder can hold.
constexpr std::size_t kFileNameSize = 256;

// The file name of the running program, without its folder, copied into
// buffer (cut off to fit size); or the built-in name when the system
// cannot tell it. Allocates nothing that it cannot do without.
std::string_view ProgramFileName(char* buffer, std::size_t size) noexcept;

#endif
