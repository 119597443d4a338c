// The standard handles on POSIX systems: file descriptors 0, 1 and 2.
#include "console_io.h"

#include <unistd.h>
#include <cerrno>
#include <climits>
#include <csignal>

namespace {

// With SIGPIPE ignored, a write to a pipe whose reader has gone fails with
// EPIPE, which is reported like any other failed write.
bool IgnoreBrokenPipe() { return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR; }

int Descriptor(StdStream stream)
{
    return stream == StdStream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

}  // namespace

int WriteAll(StdStream stream, const char* data, std::size_t size)
{
    static const bool broken_pipe_ignored = IgnoreBrokenPipe();
    (void)broken_pipe_ignored;
    while (size > 0) {
        const ssize_t written = write(Descriptor(stream), data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

int ReadByte(char& byte, bool& at_end)
{
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        at_end = got == 0;
        return 0;
    }
}

std::string ProgramFileName()
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return "localip";
    const std::string full(path, static_cast<std::size_t>(length));
    return full.substr(full.find_last_of('/') + 1);
}
