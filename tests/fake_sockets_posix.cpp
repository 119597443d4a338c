// The fake's entry points under the C library's names and signatures.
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
