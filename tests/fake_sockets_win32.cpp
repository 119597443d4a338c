// The fake's entry points under wsock32's names and signatures.
#include "fake_sockets.h"
#include "sockets.h"

int WINAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData)
{
    // The size goes along because FakeStartup sees the record only as a void pointer.
    return FakeStartup(wVersionRequested, lpWSAData, sizeof *lpWSAData);
}

int WINAPI WSACleanup() { return FakeCleanup(); }

int WINAPI gethostname(char* name, int namelen)
{
    // A negative length becomes 0; cast directly, -1 would turn into the largest size_t.
    return FakeHostName(name, namelen < 0 ? 0 : static_cast<std::size_t>(namelen));
}

hostent* WINAPI gethostbyname(const char* name) { return FakeHostByName(name); }

// The address is of this call's own copy, valid only until it returns.
char* WINAPI inet_ntoa(in_addr in) { return FakeNtoa(&in); }
