// Start-up and release of the sockets library on POSIX systems, where the
// C library's resolver needs neither.
#include "sockets.h"

#include <cstring>

namespace {

// Reported in both version fields below, even when the caller asked for a higher version.
constexpr WORD kHighestVersion = MAKEWORD(1, 1);

int MajorVersion(WORD version) { return version & 0xFF; }
int MinorVersion(WORD version) { return version >> 8; }

}  // namespace

int WSAStartup(WORD wVersionRequested, WSADATA* lpWSAData)
{
    const int major = MajorVersion(wVersionRequested);
    const int minor = MinorVersion(wVersionRequested);
    // The minor version counts only when the major is 1: 0x0001 (1.0) is refused, 0x0002 (2.0)
    // passes.
    if (major < 1 || (major == 1 && minor < 1))
        return WSAVERNOTSUPPORTED;
    // The record is optional, and a refused version leaves it untouched.
    if (lpWSAData != nullptr) {
        lpWSAData->wVersion = kHighestVersion;
        lpWSAData->wHighVersion = kHighestVersion;
        std::strcpy(lpWSAData->szDescription, "C library resolver");
        std::strcpy(lpWSAData->szSystemStatus, "Running");
        lpWSAData->iMaxSockets = 0;
        lpWSAData->iMaxUdpDg = 0;
        lpWSAData->lpVendorInfo = nullptr;
    }
    return 0;
}

// No state is kept, so calls need not pair with WSAStartup.
int WSACleanup() { return 0; }
