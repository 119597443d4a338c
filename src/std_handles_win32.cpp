// The standard handles on Windows, written and read through the handles
// themselves, so that no text mode adds or drops a carriage return.
#include "std_handles.h"

#include <windows.h>

namespace {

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

int WriteAll(StdStream stream, const char* data, std::size_t size)
{
    DWORD error = 0;
    const HANDLE handle = StandardHandle(
        stream == StdStream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE, error);
    while (error == 0 && size > 0) {
        const DWORD chunk = size > 0x10000 ? 0x10000 : static_cast<DWORD>(size);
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

int ReadByte(char& byte, bool& at_end)
{
    DWORD error = 0;
    const HANDLE handle = StandardHandle(STD_INPUT_HANDLE, error);
    if (error != 0)
        return static_cast<int>(error);
    DWORD got = 0;
    if (!ReadFile(handle, &byte, 1, &got, nullptr)) {
        error = GetLastError();
        // A pipe whose writer has closed it is at its end.
        if (error != ERROR_BROKEN_PIPE)
            return static_cast<int>(error);
        got = 0;
    }
    at_end = got == 0;
    return 0;
}
