// Standard input, output and error on POSIX systems: file descriptors 0,
// 1 and 2.
#include "std_streams.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace {

int Descriptor(StdStream stream)
{
    return stream == StdStream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

// Errors after which the same call may succeed when tried again: a signal
// came, or the descriptor (or, for poll, the kernel) has no room for now.
bool TryAgain(int error)
{
    return error == EINTR || error == EAGAIN || error == EWOULDBLOCK;
}

// Waits, without using the processor, until the descriptor is ready for
// events or has hung up; returns 0 or the error number.
int WaitFor(int descriptor, short events, short& happened)
{
    pollfd entry{descriptor, events, 0};
    for (;;) {
        const int ready = poll(&entry, 1, -1);
        if (ready < 0 && TryAgain(errno))
            continue;
        if (ready < 0)
            return errno;
        happened = entry.revents;
        return 0;
    }
}

bool InLineMode(const termios& modes) { return (modes.c_lflag & ICANON) != 0; }

// What a read that returned no bytes means: on a terminal that is not in
// line mode (VMIN 0) only that none have come yet (not_yet); on anything
// that is no terminal, the end of the input. A terminal that cannot even
// tell its modes any more has hung up: its error is returned.
int EmptyRead(bool& not_yet)
{
    termios modes{};
    not_yet = false;
    for (;;) {
        if (tcgetattr(STDIN_FILENO, &modes) == 0) {
            not_yet = !InLineMode(modes);
            return 0;
        }
        if (!TryAgain(errno))
            return errno == ENOTTY || errno == EINVAL ? 0 : errno;
    }
}

}  // namespace

void PrepareStdStreams()
{
    // With these ignored, a write to a pipe whose reader has gone fails with
    // EPIPE, and one past the file-size limit with EFBIG. Should ignoring
    // one fail, the run goes on: only such a write would then end it.
    (void)std::signal(SIGPIPE, SIG_IGN);
    (void)std::signal(SIGXFSZ, SIG_IGN);
}

int WriteAll(StdStream stream, const char* data, std::size_t size)
{
    const int descriptor = Descriptor(stream);
    while (size > 0) {
        const ssize_t written = write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && TryAgain(errno)) {
            short happened = 0;
            const int error = WaitFor(descriptor, POLLOUT, happened);
            if (error != 0)
                return error;
            continue;
        }
        if (written < 0)
            return errno;
        if (written == 0)
            return EIO;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

bool StdInputSeeks()
{
    // Pipes, sockets and terminals fail the seek with ESPIPE.
    return lseek(STDIN_FILENO, 0, SEEK_CUR) >= 0;
}

int ReadInput(char* buffer, std::size_t size, std::size_t& got)
{
    for (;;) {
        const ssize_t count = read(STDIN_FILENO, buffer, size);
        if (count > 0) {
            got = static_cast<std::size_t>(count);
            return 0;
        }
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0 && !TryAgain(errno))
            return errno;
        if (count == 0) {
            bool not_yet = false;
            const int error = EmptyRead(not_yet);
            if (error != 0 || !not_yet) {
                got = 0;
                return error;
            }
        }
        short happened = 0;
        const int error = WaitFor(STDIN_FILENO, POLLIN, happened);
        if (error != 0)
            return error;
        // A terminal that hung up gives nothing more: the same answer as a
        // read from one in line mode, an input/output error.
        if (count == 0 && (happened & (POLLHUP | POLLERR | POLLNVAL)) != 0)
            return EIO;
    }
}

int RewindInput(std::size_t count)
{
    if (lseek(STDIN_FILENO, -static_cast<off_t>(count), SEEK_CUR) < 0)
        return errno;
    return 0;
}

void EndRunNow(int status) { std::_Exit(status); }
