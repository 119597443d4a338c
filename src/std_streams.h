// Standard input, output and error at the level of bytes, one
// implementation for each platform. Each routine that can fail returns 0
// or the system's error number.
#ifndef LOCALIP_STD_STREAMS_H
#define LOCALIP_STD_STREAMS_H

#include <cstddef>

enum class StdStream : unsigned char { Output, Error };

// Readies the streams once, before the first write: from then on a write
// to a reader that has gone, or past the file-size limit, fails with an
// error number instead of ending the program with a signal.
void PrepareStdStreams();

// Writes all size bytes, waiting while the stream takes no more for now.
int WriteAll(StdStream stream, const char* data, std::size_t size);

// Whether standard input can seek (a file), and so may be read ahead and
// moved back (RewindInput); a pipe or a terminal cannot.
bool StdInputSeeks();

// Reads up to size bytes of standard input into buffer and sets got to
// their number, 0 at the end of the input; waits while there is nothing to
// read yet.
int ReadInput(char* buffer, std::size_t size, std::size_t& got);

// Moves standard input back by count bytes, so that its next reader reads
// them again.
int RewindInput(std::size_t count);

// Ends the run at once with status, flushing no stream and calling no
// handler.
[[noreturn]] void EndRunNow(int status);

#endif
