#include "address_query.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "console.h"
#include "number_text.h"
#include "sockets.h"
#include "text_view.h"

namespace {

constexpr int kHostNameSize = 256;
constexpr std::string_view kNoAddress = "No. IP Address";

bool HasIpv4Address(const hostent* entry)
{
    return entry != nullptr && entry->h_addrtype == AF_INET && entry->h_length == 4 &&
           entry->h_addr_list != nullptr && entry->h_addr_list[0] != nullptr;
}

// The four address bytes as one number, the first byte least significant,
// whatever the byte order of this machine.
std::uint32_t AddressValue(const unsigned char* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) |
           static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 |
           static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The last step of the query, whichever way it went: gives the result
// text its value, the pieces one after the other, then releases the
// sockets library.
void EndQuery(ResultText& result, std::string_view first, std::string_view second = {})
{
    result.size = 0;
    result.Append(first);
    result.Append(second);
    WSACleanup();
}

}  // namespace

void QueryLocalAddress(ResultText& result)
{
    WSADATA startup_record;
    const int startup_code = WSAStartup(MAKEWORD(1, 1), &startup_record);
    const NumberText startup_text = DecimalText(startup_code);
    WriteLine({"WSAStartup: ", startup_text});
    if (startup_code != 0) {
        EndQuery(result, kNoAddress);
        return;
    }

    char host_name[kHostNameSize];
    const int host_name_code = gethostname(host_name, kHostNameSize);
    host_name[kHostNameSize - 1] = '\0';
    if (host_name_code != 0)
        host_name[0] = '\0';  // what a failed call left there is no name
    const NumberText host_name_text = DecimalText(host_name_code);
    WriteLine({"gethostname: ", host_name_text,
               " (host name: ", TextOf(host_name, kHostNameSize), ")"});
    if (host_name_code != 0) {
        EndQuery(result, kNoAddress);
        return;
    }

    // gethostbyname and inet_ntoa are the classic calls, for IPv4 alone;
    // getaddrinfo and inet_ntop have since taken their place, for IPv6 too.
    const hostent* entry = gethostbyname(host_name);
    const NumberText entry_text = AddressText(reinterpret_cast<std::uintptr_t>(entry));
    WriteLine({"gethostbyname: ", entry_text});
    if (!HasIpv4Address(entry)) {
        EndQuery(result, kNoAddress);
        return;
    }

    // The entry is the library's and lasts only until the next sockets call.
    const auto* bytes = reinterpret_cast<const unsigned char*>(entry->h_addr_list[0]);
    in_addr address;
    std::memcpy(&address, bytes, sizeof address);
    const NumberText address_text = HexText(AddressValue(bytes));
    WriteLine({"in_addr: ", address_text});

    const char* dotted = inet_ntoa(address);
    if (dotted == nullptr) {
        EndQuery(result, kNoAddress);
        return;
    }
    EndQuery(result, "inet_ntoa(in_addr): ", TextOf(dotted, sizeof result.data));
}
