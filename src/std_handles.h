// The standard handles at the level of bytes, one implementation for each
// platform. Each routine that can fail returns 0 or the system's error
// number.
#ifndef LOCALIP_STD_HANDLES_H
#define LOCALIP_STD_HANDLES_H

#include <cstddef>

enum class StdStream : unsigned char { Output, Error };

// Sets the handles up so that a write to a reader that has gone, or to a
// file that may grow no further, fails with an error, never a signal.
void PrepareStdHandles();

// Writes all size bytes, waiting while the handle takes no more for now.
int WriteAll(StdStream stream, const char* data, std::size_t size);

// Whether standard input is a file, which can be set back (RewindInput)
// and so may be read ahead; a pipe, a terminal or any other stream cannot
// give back what a read took past the line.
bool StdInputIsFile();

// Reads up to size bytes of standard input into buffer and sets got to
// their number, 0 at the end of the input; waits while there is nothing to
// read yet.
int ReadInput(char* buffer, std::size_t size, std::size_t& got);

// Sets a file on standard input back by count bytes, so that they are
// read again by whoever reads it next.
int RewindInput(std::size_t count);

#endif
