// QueryLocalAddress against the fake sockets library, for what a real one
// cannot be made to do on demand.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "address_query.h"
#include "console.h"
#include "fake_sockets.h"
#include "number_text.h"
#include "sockets.h"

namespace {

const std::vector<std::string> kLookupCalls = {
    "WSAStartup", "gethostname", "gethostbyname", "inet_ntoa", "WSACleanup"};

// Runs the query and keeps what it wrote to standard output.
class QueryTest : public ::testing::Test {
protected:
    void SetUp() override { ResetFakeSockets(); }

    // Runs the query with standard output sent to a file of this process's
    // own, or with read_only, to one that takes no writes.
    void Query(bool read_only = false)
    {
        const std::string path = "unit_tests_output_" + std::to_string(getpid());
        std::FILE* file = std::fopen(path.c_str(), "w+b");
        ASSERT_NE(file, nullptr);
        if (read_only) {
            std::fclose(file);
            file = std::fopen(path.c_str(), "rb");
            ASSERT_NE(file, nullptr);
        }
        std::fflush(stdout);
        const int saved = dup(STDOUT_FILENO);
        dup2(fileno(file), STDOUT_FILENO);
        try {
            QueryLocalAddress(result);
        } catch (const IoFailure& failure) {
            failed = true;
            error = failure.error;
        }
        dup2(saved, STDOUT_FILENO);
        close(saved);
        output.clear();
        std::rewind(file);
        for (int c; (c = std::fgetc(file)) != EOF;)
            output += static_cast<char>(c);
        std::fclose(file);
        std::remove(path.c_str());
    }

    void ExpectNoAddressAfter(const std::vector<std::string>& calls)
    {
        EXPECT_EQ(result, "No. IP Address");
        EXPECT_EQ(fake.calls, calls);
    }

    std::string result = "untouched";
    std::string output;
    bool failed = false;
    int error = 0;
};

std::string EntryLine()
{
    return std::string("gethostbyname: ")
        .append(AddressText(reinterpret_cast<std::uintptr_t>(fake.entry_given)))
        .append("\r\n");
}

TEST_F(QueryTest, RequestsVersionOneOne)
{
    fake.addresses = {{127, 0, 0, 1}};
    Query();
    EXPECT_EQ(fake.requested_version, 0x0101u);
}

TEST_F(QueryTest, FailedStartupWritesOneLineAndStillCleansUp)
{
    for (int code : {10092, 10091, 1, -1}) {
        SCOPED_TRACE(code);
        ResetFakeSockets();
        fake.startup_code = code;
        Query();
        EXPECT_EQ(output, "WSAStartup: " + std::to_string(code) + "\r\n");
        ExpectNoAddressAfter({"WSAStartup", "WSACleanup"});
    }
}

TEST_F(QueryTest, SuccessfulLookupWritesFourLines)
{
    fake.addresses = {{127, 0, 0, 1}};
    Query();
    EXPECT_EQ(output,
              "WSAStartup: 0\r\n"
              "gethostname: 0 (host name: PC1)\r\n" +
                  EntryLine() + "in_addr: 100007F\r\n");
    EXPECT_EQ(result, "inet_ntoa(in_addr): 127.0.0.1");
    EXPECT_EQ(fake.looked_up_name, "PC1");
    EXPECT_EQ(fake.calls, kLookupCalls);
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
        EXPECT_EQ(result, std::string("inet_ntoa(in_addr): ") + c.dotted);
    }
}

TEST_F(QueryTest, OnlyTheFirstAddressIsUsed)
{
    fake.addresses = {{10, 0, 0, '\xC8'}, {10, 0, 0, 7}, {127, 0, 0, 1}};
    Query();
    EXPECT_NE(output.find("in_addr: C800000A\r\n"), std::string::npos);
    EXPECT_EQ(result, "inet_ntoa(in_addr): 10.0.0.200");
}

TEST_F(QueryTest, HostNameIsPrintedByteForByte)
{
    struct Case {
        std::string given;
        std::string shown;
    };
    std::string longest(255, 'a');
    for (std::size_t i = 0; i < longest.size(); i += 3)
        longest[i] = static_cast<char>(0x80 + i % 0x80);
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
        EXPECT_NE(output.find("gethostname: 0 (host name: " + c.shown + ")\r\n"),
                  std::string::npos);
        EXPECT_EQ(fake.looked_up_name, c.shown);
    }
}

TEST_F(QueryTest, FailedHostNameShowsNoNameAndStops)
{
    fake.host_name_code = SOCKET_ERROR;
    Query();
    EXPECT_EQ(output, "WSAStartup: 0\r\ngethostname: -1 (host name: )\r\n");
    ExpectNoAddressAfter({"WSAStartup", "gethostname", "WSACleanup"});
}

TEST_F(QueryTest, NoEntryShowsNullAndNoAddress)
{
    fake.has_entry = false;
    Query();
    EXPECT_EQ(output,
              "WSAStartup: 0\r\n"
              "gethostname: 0 (host name: PC1)\r\n"
              "gethostbyname: 00000000\r\n");
    ExpectNoAddressAfter({"WSAStartup", "gethostname", "gethostbyname", "WSACleanup"});
}

TEST_F(QueryTest, EntryWithoutIpv4AddressGivesNoAddress)
{
    struct Case {
        const char* what;
        int type;
        std::vector<std::string> addresses;
    };
    const Case cases[] = {
        {"empty list", AF_INET, {}},
        {"another address family", AF_INET + 1, {std::string(16, '\1')}},
        {"six-byte address", AF_INET, {std::string(6, '\1')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResetFakeSockets();
        fake.address_type = c.type;
        fake.addresses = c.addresses;
        Query();
        EXPECT_EQ(output,
                  "WSAStartup: 0\r\n"
                  "gethostname: 0 (host name: PC1)\r\n" +
                      EntryLine());
        ExpectNoAddressAfter(
            {"WSAStartup", "gethostname", "gethostbyname", "WSACleanup"});
    }
}

TEST_F(QueryTest, FailedTraceWriteStillCleansUp)
{
    fake.addresses = {{127, 0, 0, 1}};
    Query(true);
    EXPECT_TRUE(failed);
    EXPECT_NE(error, 0);
    EXPECT_EQ(result, "untouched");
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"WSAStartup", "WSACleanup"}));
}

}  // namespace
