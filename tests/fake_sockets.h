// A sockets library that does what the test tells it, records the calls
// made to it, and spoils the storage it handed out as soon as the next call
// comes, as a real library may.
#ifndef LOCALIP_FAKE_SOCKETS_H
#define LOCALIP_FAKE_SOCKETS_H

#include <cstddef>
#include <string>
#include <vector>

#include "sockets.h"

struct FakeSockets {
    // What the calls give.
    int startup_code = 0;
    int host_name_code = 0;
    std::string host_name = "PC1";
    bool has_entry = true;
    int address_type = AF_INET;
    std::vector<std::string> addresses;  // raw bytes, in list order
    bool ntoa_gives_text = true;         // or a null pointer

    // What the calls were given, in order.
    std::vector<std::string> calls;
    unsigned requested_version = 0;
    std::string looked_up_name;
    const void* entry_given = nullptr;
};

// The fake's state; cleared by ResetFakeSockets.
extern FakeSockets fake;

void ResetFakeSockets();

// The fake calls, behind entry points with each platform's signatures.
int FakeStartup(unsigned version, void* record, std::size_t record_size);
int FakeCleanup();
int FakeHostName(char* name, std::size_t len);
hostent* FakeHostByName(const char* name);
char* FakeNtoa(const void* address);

#endif
