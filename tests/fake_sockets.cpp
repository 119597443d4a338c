// Linked in place of the platform's sockets library.
#include "fake_sockets.h"
#include "sockets.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Answers the socket calls from the settings in fake, which a test fills in after ResetFakeSockets
// and before its query. Each call starts with Record, which spoils what earlier calls handed out
// and then logs the call's name, so a caller that holds on to an old result reads wrong data. Host
// entries and dotted text stay in static storage here; the caller frees nothing.
FakeSockets fake;

namespace {

// Storage handed to the caller, spoiled by the next call.
hostent entry_storage;
std::vector<std::string> address_storage;
std::vector<char*> address_list;
char* no_aliases[] = {nullptr};
char dotted_storage[16];

void SpoilHandedOutStorage()
{
    for (std::string& address : address_storage)
        address.assign(address.size(), '\xEE');
    entry_storage.h_addrtype = -1;
    entry_storage.h_length = -1;
    entry_storage.h_addr_list = nullptr;
    std::memcpy(dotted_storage, "spoiled", sizeof "spoiled");
}

void Record(const char* call)
{
    SpoilHandedOutStorage();
    fake.calls.emplace_back(call);
}

}  // namespace

void ResetFakeSockets()
{
    fake = FakeSockets{};
    SpoilHandedOutStorage();
}

int FakeStartup(unsigned version, void* record, std::size_t record_size)
{
    Record("WSAStartup");
    fake.requested_version = version;
    std::memset(record, 0, record_size);
    return fake.startup_code;
}

int FakeCleanup()
{
    Record("WSACleanup");
    return 0;
}

int FakeHostName(char* name, std::size_t len)
{
    Record("gethostname");
    if (fake.host_name_code != 0) {
        std::memset(name, 'X', len);  // no name, and no NUL either
        return fake.host_name_code;
    }
    // Like POSIX, a name that does not fit is cut off without a NUL.
    const std::size_t size =
        fake.host_name.size() < len ? fake.host_name.size() + 1 : len;
    // For PC1 this copies 4 bytes, NUL included; a name of exactly len bytes gets no NUL.
    std::memcpy(name, fake.host_name.c_str(), size);
    return 0;
}

hostent* FakeHostByName(const char* name)
{
    Record("gethostbyname");
    fake.looked_up_name = name;
    if (!fake.has_entry)
        return nullptr;
    // A copy, so that spoiling it later leaves the test's settings intact.
    address_storage = fake.addresses;
    address_list.resize(address_storage.size());
    std::transform(address_storage.begin(), address_storage.end(), address_list.begin(),
                   // The list holds writable pointers, which only a string
                   // that is not const gives.
                   // cppcheck-suppress constParameterReference
                   [](std::string& address) { return address.data(); });
    address_list.push_back(nullptr);
    entry_storage.h_name = const_cast<char*>("fake");
    entry_storage.h_aliases = no_aliases;
    using Type = decltype(entry_storage.h_addrtype);
    using Length = decltype(entry_storage.h_length);
    entry_storage.h_addrtype = static_cast<Type>(fake.address_type);
    // With no addresses the length is still 4, so the empty list alone shows the lack.
    entry_storage.h_length =
        static_cast<Length>(fake.addresses.empty() ? 4 : fake.addresses[0].size());
    entry_storage.h_addr_list = address_list.data();
    fake.entry_given = &entry_storage;
    return &entry_storage;
}

char* FakeNtoa(const void* address)
{
    Record("inet_ntoa");
    if (!fake.ntoa_gives_text)
        return nullptr;
    unsigned char bytes[4];
    std::memcpy(bytes, address, sizeof bytes);
    std::snprintf(dotted_storage, sizeof dotted_storage, "%u.%u.%u.%u", bytes[0],
                  bytes[1], bytes[2], bytes[3]);
    return dotted_storage;
}
