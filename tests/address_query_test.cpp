// QueryLocalAddress against the fake sockets library, for what a real one
// cannot be made to do on demand.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "address_query.h"
#include "capture.h"
#include "descriptors.h"
#include "fake_sockets.h"
#include "number_text.h"
#include "sockets.h"

namespace {

using Calls = std::vector<std::string>;

const Calls kLookupCalls = {"WSAStartup", "gethostname", "gethostbyname", "inet_ntoa",
                            "WSACleanup"};

// Runs the query and keeps what it wrote to standard output.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFakeSockets(); }

    // Runs the query with standard output sent to a file, or with
    // read_only, to one that takes no writes.
    void Query(bool read_only = false)
    {
        result.size = 0;
        result.Append(kUntouched);
        auto query = [this] { QueryLocalAddress(result); };
        output = Capture(kStdOutput, query, read_only);
    }

    std::string Result() const { return std::string(result.View()); }

    static constexpr std::string_view kUntouched = "untouched";
    ResultText result{};
    std::string output;
};

std::string EntryLine()
{
    const NumberText entry =
        AddressText(reinterpret_cast<std::uintptr_t>(fake.entry_given));
    return "gethostbyname: " + std::string(std::string_view(entry)) + "\r\n";
}

TEST_F(QueryTest, RequestsVersionOneOne)
{
    fake.addresses = {{127, 0, 0, 1}};
    Query();
    EXPECT_EQ(fake.requested_version, 0x0101u);
}

TEST_F(QueryTest, SuccessfulLookupWritesFourLines)
{
    fake.addresses = {{127, 0, 0, 1}};
    Query();
    EXPECT_EQ(output,
              "WSAStartup: 0\r\n"
              "gethostname: 0 (host name: PC1)\r\n" +
                  EntryLine() + "in_addr: 100007F\r\n");
    EXPECT_EQ(Result(), "inet_ntoa(in_addr): 127.0.0.1");
    EXPECT_EQ(fake.looked_up_name, "PC1");
    EXPECT_EQ(fake.calls, kLookupCalls);
}

// Wherever the walk finds no address, it writes the trace lines up to that
// point, hands back "No. IP Address", and still releases the library.
TEST_F(QueryTest, EachPointWithoutAnAddressStopsThereAndCleansUp)
{
    // Stands for the host entry's address, known only once the query ran.
    const std::string kEntry = "{entry}";
    const std::string kStarted = "WSAStartup: 0\r\ngethostname: 0 (host name: PC1)\r\n";
    const Calls kLookedUp = {"WSAStartup", "gethostname", "gethostbyname", "WSACleanup"};
    struct Case {
        const char* what;
        void (*arrange)();
        std::string lines;
        Calls calls;
    };
    const Case cases[] = {
        {"start-up fails: version not supported",
         [] { fake.startup_code = 10092; },
         "WSAStartup: 10092\r\n",
         {"WSAStartup", "WSACleanup"}},
        {"start-up fails: not ready",
         [] { fake.startup_code = 10091; },
         "WSAStartup: 10091\r\n",
         {"WSAStartup", "WSACleanup"}},
        {"start-up fails: small code",
         [] { fake.startup_code = 1; },
         "WSAStartup: 1\r\n",
         {"WSAStartup", "WSACleanup"}},
        {"start-up fails: negative code",
         [] { fake.startup_code = -1; },
         "WSAStartup: -1\r\n",
         {"WSAStartup", "WSACleanup"}},
        {"host name fails",
         [] { fake.host_name_code = SOCKET_ERROR; },
         "WSAStartup: 0\r\ngethostname: -1 (host name: )\r\n",
         {"WSAStartup", "gethostname", "WSACleanup"}},
        {"no host entry", [] { fake.has_entry = false; },
         kStarted + "gethostbyname: 00000000\r\n", kLookedUp},
        {"entry with an empty address list", [] { fake.addresses = {}; },
         kStarted + kEntry, kLookedUp},
        {"entry of another address family",
         [] {
             fake.address_type = AF_INET + 1;
             fake.addresses = {std::string(16, '\1')};
         },
         kStarted + kEntry, kLookedUp},
        {"entry with six-byte addresses", [] { fake.addresses = {std::string(6, '\1')}; },
         kStarted + kEntry, kLookedUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetFakeSockets();
        c.arrange();
        Query();
        std::string lines = c.lines;
        if (const std::size_t at = lines.find(kEntry); at != std::string::npos)
            lines.replace(at, kEntry.size(), EntryLine());
        EXPECT_EQ(output, lines);
        EXPECT_EQ(Result(), "No. IP Address");
        EXPECT_EQ(fake.calls, c.calls);
    }
}

TEST_F(QueryTest, AddressValueIsReadFirstByteLeastSignificant)
{
    struct Case {
        std::string bytes;
        const char* hex;
        const char* dotted;
    };
    const Case cases[] = {
        {{127, 0, 0, 1}, "100007F", "127.0.0.1"},
        {{'\xC0', '\xA8', 1, 10}, "A01A8C0", "192.168.1.10"},
        {{10, 0, 0, '\xC8'}, "C800000A", "10.0.0.200"},
        {{10, 1, 2, 0}, "2010A", "10.1.2.0"},
        {{0, 0, 0, 0}, "0", "0.0.0.0"},
        {{'\xFF', '\xFF', '\xFF', '\xFF'}, "FFFFFFFF", "255.255.255.255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dotted);
        ResetFakeSockets();
        fake.addresses = {c.bytes};
        Query();
        EXPECT_NE(output.find(std::string("\r\nin_addr: ") + c.hex + "\r\n"),
                  std::string::npos)
            << output;
        EXPECT_EQ(Result(), std::string("inet_ntoa(in_addr): ") + c.dotted);
    }
}

TEST_F(QueryTest, OnlyTheFirstAddressIsUsed)
{
    fake.addresses = {{10, 0, 0, '\xC8'}, {10, 0, 0, 7}, {127, 0, 0, 1}};
    Query();
    EXPECT_NE(output.find("in_addr: C800000A\r\n"), std::string::npos);
    EXPECT_EQ(Result(), "inet_ntoa(in_addr): 10.0.0.200");
}

TEST_F(QueryTest, HostNameIsPrintedByteForByte)
{
    struct Case {
        std::string given;
        std::string shown;
    };
    std::string longest(255, 'a');
    for (std::size_t i = 0; i < longest.size(); i += 3)
        longest[i] = static_cast<char>(0x80 + (i % 0x80));
    const Case cases[] = {
        {longest, longest},
        {"caf\xC3\xA9-\xFF", "caf\xC3\xA9-\xFF"},
        // One byte too many for the buffer: cut off, and still terminated.
        {longest + "z", longest},
    };
    for (const Case& c : cases) {
        ResetFakeSockets();
        fake.host_name = c.given;
        fake.addresses = {{127, 0, 0, 1}};
        Query();
        // The whole line, in one piece: no buffer of the console cuts it.
        EXPECT_NE(output.find("\r\ngethostname: 0 (host name: " + c.shown + ")\r\n"),
                  std::string::npos);
        EXPECT_EQ(fake.looked_up_name, c.shown);
    }
}

TEST_F(QueryTest, TextlessDottedFormGivesNoAddress)
{
    // inet_ntoa may give a null pointer instead of the dotted text.
    fake.addresses = {{127, 0, 0, 1}};
    fake.ntoa_gives_text = false;
    Query();
    EXPECT_NE(output.find("\r\nin_addr: 100007F\r\n"), std::string::npos) << output;
    EXPECT_EQ(Result(), "No. IP Address");
    EXPECT_EQ(fake.calls, kLookupCalls);
}

using QueryDeathTest = QueryTest;

TEST_F(QueryDeathTest, FailedTraceWriteEndsTheRunWithTheReport)
{
    fake.addresses = {{127, 0, 0, 1}};
    // Only what both of GoogleTest's kinds of regular expression take: line
    // ends as white space, as on Windows the test reads standard error as
    // text.
    EXPECT_EXIT(Query(true), ::testing::ExitedWithCode(1),
                "^Exception IOError in module .+ at .+\\.\\s+I/O error .+\\.\\s+$");
}

}  // namespace
