// The standard handles on POSIX systems: file descriptors 0, 1 and 2.
#include "std_handles.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

// With these signals ignored, a write to a pipe whose reader has gone
// fails with EPIPE, and one past the file-size limit with EFBIG: both are
// reported like any other failed write instead of ending the program.
bool IgnoreWriteSignals()
{
    return std::signal(SIGPIPE, SIG_IGN) != SIG_ERR &&
           std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
}

int Descriptor(StdStream stream)
{
    return stream == StdStream::Output ? STDOUT_FILENO : STDERR_FILENO;
}

bool NotYet(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Waits, without using the processor, until the descriptor is ready for
// events or has hung up; returns 0 or the error number.
int WaitFor(int descriptor, short events, short& happened)
{
    pollfd entry{descriptor, events, 0};
    for (;;) {
        const int ready = poll(&entry, 1, -1);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            return errno;
        happened = entry.revents;
        return 0;
    }
}

// Whether a read that returned no bytes only means that none have come
// yet: on a terminal that is not in line mode (VMIN 0) it does; anywhere
// else it is the end of the input.
bool EmptyReadIsNotYet()
{
    termios modes{};
    return tcgetattr(STDIN_FILENO, &modes) == 0 && (modes.c_lflag & ICANON) == 0;
}

}  // namespace

int WriteAll(StdStream stream, const char* data, std::size_t size)
{
    static const bool signals_ignored = IgnoreWriteSignals();
    (void)signals_ignored;
    const int descriptor = Descriptor(stream);
    while (size > 0) {
        const ssize_t written = write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0 && NotYet(errno)) {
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

int ReadByte(char& byte, bool& at_end)
{
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, &byte, 1);
        if (got > 0) {
            at_end = false;
            return 0;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && !NotYet(errno))
            return errno;
        if (got == 0 && !EmptyReadIsNotYet()) {
            at_end = true;
            return 0;
        }
        short happened = 0;
        const int error = WaitFor(STDIN_FILENO, POLLIN, happened);
        if (error != 0)
            return error;
        // A terminal that hung up has nothing more to give.
        if (got == 0 && (happened & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            at_end = true;
            return 0;
        }
    }
}
