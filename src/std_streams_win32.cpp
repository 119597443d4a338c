// Standard input, output and error on Windows: the standard handles,
// written and read with WriteFile and ReadFile, so that no text mode adds
// or drops a carriage return.
#include "std_streams.h"

#include <windows.h>

#include <cstdlib>

namespace {

// The most that one WriteFile is given: a console before Windows 8 takes
// a write through a shared buffer of 64 KiB and fails a larger one with
// ERROR_NOT_ENOUGH_MEMORY.
constexpr std::size_t kWriteChunk = 0x10000;

// The handle, or an error number when there is none to use.
HANDLE StandardHandle(DWORD which, DWORD& error)
{
    const HANDLE handle = GetStdHandle(which);
    error = 0;
    if (handle == INVALID_HANDLE_VALUE)
        error = GetLastError();
    else if (handle == nullptr)
        error = ERROR_INVALID_HANDLE;
    return handle;
}

}  // namespace

// A closed pipe is an error of its own here, and Windows raises no signal.
void PrepareStdStreams() {}

int WriteAll(StdStream stream, const char* data, std::size_t size)
{
    DWORD error = 0;
    const HANDLE handle = StandardHandle(
        stream == StdStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, error);
    while (error == 0 && size > 0) {
        const DWORD chunk = static_cast<DWORD>(size > kWriteChunk ? kWriteChunk : size);
        DWORD written = 0;
        if (!WriteFile(handle, data, chunk, &written, nullptr))
            error = GetLastError();
        else if (written == 0)
            error = ERROR_WRITE_FAULT;
        data += written;
        size -= written;
    }
    return static_cast<int>(error);
}

bool StdInputSeeks()
{
    DWORD error = 0;
    const HANDLE handle = StandardHandle(STD_INPUT_HANDLE, error);
    return error == 0 && GetFileType(handle) == FILE_TYPE_DISK;
}

int ReadInput(char* buffer, std::size_t size, std::size_t& got)
{
    DWORD error = 0;
    const HANDLE handle = StandardHandle(STD_INPUT_HANDLE, error);
    if (error != 0)
        return static_cast<int>(error);
    DWORD count = 0;
    if (!ReadFile(handle, buffer, static_cast<DWORD>(size), &count, nullptr)) {
        error = GetLastError();
        // A pipe whose writer has closed it is at its end.
        if (error != ERROR_BROKEN_PIPE)
            return static_cast<int>(error);
        count = 0;
    }
    got = count;
    return 0;
}

int RewindInput(std::size_t count)
{
    DWORD error = 0;
    const HANDLE handle = StandardHandle(STD_INPUT_HANDLE, error);
    if (error != 0)
        return static_cast<int>(error);
    LARGE_INTEGER distance{};
    distance.QuadPart = -static_cast<LONGLONG>(count);
    if (!SetFilePointerEx(handle, distance, nullptr, FILE_CURRENT))
        return static_cast<int>(GetLastError());
    return 0;
}

// Windows' C library, msvcrt.dll, has _exit for it (declared by <cstdlib>
// there too), not _Exit.
void EndRunNow(int status) { _exit(status); }
