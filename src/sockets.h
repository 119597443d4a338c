// The sockets calls that localip makes, under their system names.
//
// Windows provides all of them in wsock32.dll. Elsewhere the C library
// provides gethostname, gethostbyname and inet_ntoa with the records they
// use, and this layer stands in for the start-up and release calls that
// POSIX lacks.
#ifndef LOCALIP_SOCKETS_H
#define LOCALIP_SOCKETS_H

#ifdef _WIN32

#include <winsock.h>  // IWYU pragma: export

#else

// The headers that declare the calls and their records are this one's,
// for the files that include it.
#include <arpa/inet.h>   // IWYU pragma: export
#include <netdb.h>       // IWYU pragma: export
#include <netinet/in.h>  // IWYU pragma: export
#include <sys/socket.h>  // IWYU pragma: export
#include <unistd.h>      // IWYU pragma: export

using BYTE = unsigned char;
using WORD = unsigned short;

// A version word as Windows makes one: the major version in the low byte,
// the minor version in the high byte.
constexpr WORD MAKEWORD(BYTE low, BYTE high)
{
    return static_cast<WORD>(low | high << 8);
}

constexpr int SOCKET_ERROR = -1;
constexpr int WSAVERNOTSUPPORTED = 10092;
constexpr int WSADESCRIPTION_LEN = 256;
constexpr int WSASYS_STATUS_LEN = 128;

struct WSADATA {
    WORD wVersion;
    WORD wHighVersion;
    char szDescription[WSADESCRIPTION_LEN + 1];
    char szSystemStatus[WSASYS_STATUS_LEN + 1];
    unsigned short iMaxSockets;
    unsigned short iMaxUdpDg;
    char* lpVendorInfo;
};

// Returns 0 when the requested version (major in the low byte, minor in
// the high byte) is 1.1 or higher, WSAVERNOTSUPPORTED when it is lower.
int WSAStartup(WORD wVersionRequested, WSADATA* lpWSAData);

// Releases what WSAStartup set up; there is nothing to release here.
int WSACleanup();

#endif

#endif
