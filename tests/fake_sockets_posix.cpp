// The fake's entry points under the C library's names and signatures.
// Defined in the test program itself, they take the place of the C
// library's functions at link time: the linker looks in the shared C
// library only for what the program's own objects leave undefined.
#include <cstddef>

#include "fake_sockets.h"
#include "sockets.h"

int WSAStartup(WORD wVersionRequested, WSADATA* lpWSAData)
{
    return FakeStartup(wVersionRequested, lpWSAData, sizeof *lpWSAData);
}

int WSACleanup() { return FakeCleanup(); }

int gethostname(char* name, size_t len) noexcept { return FakeHostName(name, len); }

hostent* gethostbyname(const char* name) { return FakeHostByName(name); }

char* inet_ntoa(in_addr in) noexcept { return FakeNtoa(&in); }
