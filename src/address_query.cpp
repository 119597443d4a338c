#include "address_query.h"

#include <cstdint>
#include <cstring>

#include "console.h"
#include "number_text.h"
#include "sockets.h"

namespace {

constexpr WORD kSocketsVersion = 0x0101;  // 1.1: major low, minor high
constexpr int kHostNameSize = 256;
constexpr std::string_view kNoAddress = "No. IP Address";

// Calls WSACleanup when the query ends, however it ends.
struct SocketsSession {
    SocketsSession() = default;
    SocketsSession(const SocketsSession&) = delete;
    SocketsSession& operator=(const SocketsSession&) = delete;
    ~SocketsSession() { WSACleanup(); }
};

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

// Gives the result text its value: the pieces one after the other.
void SetResult(ResultText& result, std::string_view first, std::string_view second = {})
{
    result.size = 0;
    result.Append(first);
    result.Append(second);
}

}  // namespace

void QueryLocalAddress(ResultText& result)
{
    WSADATA startup_record;
    const int startup_code = WSAStartup(kSocketsVersion, &startup_record);
    const SocketsSession session;
    const NumberText startup_text = DecimalText(startup_code);
    WriteLine({"WSAStartup: ", startup_text});
    if (startup_code != 0) {
        SetResult(result, kNoAddress);
        return;
    }

    char host_name[kHostNameSize] = {};
    const int host_name_code = gethostname(host_name, kHostNameSize);
    host_name[kHostNameSize - 1] = '\0';
    if (host_name_code != 0)
        host_name[0] = '\0';  // what a failed call left there is no name
    const NumberText host_name_text = DecimalText(host_name_code);
    WriteLine({"gethostname: ", host_name_text, " (host name: ", host_name, ")"});
    if (host_name_code != 0) {
        SetResult(result, kNoAddress);
        return;
    }

    const hostent* entry = gethostbyname(host_name);
    const NumberText entry_text = AddressText(reinterpret_cast<std::uintptr_t>(entry));
    WriteLine({"gethostbyname: ", entry_text});
    if (!HasIpv4Address(entry)) {
        SetResult(result, kNoAddress);
        return;
    }

    // The entry is the library's and lasts only until the next sockets call.
    const auto* bytes = reinterpret_cast<const unsigned char*>(entry->h_addr_list[0]);
    in_addr address;
    std::memcpy(&address, bytes, sizeof address);
    const std::uint32_t address_value = AddressValue(bytes);
    const NumberText address_text = HexText(address_value);
    WriteLine({"in_addr: ", address_text});

    SetResult(result, "inet_ntoa(in_addr): ", inet_ntoa(address));
}
