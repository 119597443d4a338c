// The stand-in for the start-up that POSIX lacks: ready for version 1.1
// and any later one, as Windows Sockets is, and not for an older one.
#include <gtest/gtest.h>

#include "sockets.h"

namespace {

TEST(SocketsStartup, ReadyFromVersionOneOneOn)
{
    struct Case {
        BYTE major;
        BYTE minor;
        int code;
    };
    const Case cases[] = {
        {0, 0, WSAVERNOTSUPPORTED},
        {0, 9, WSAVERNOTSUPPORTED},
        {1, 0, WSAVERNOTSUPPORTED},
        {1, 1, 0},
        {1, 2, 0},
        {2, 0, 0},
        {2, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int{c.major} << "." << int{c.minor});
        WSADATA record{};
        record.wVersion = 0xFFFF;
        EXPECT_EQ(WSAStartup(MAKEWORD(c.major, c.minor), &record), c.code);
        if (c.code == 0) {
            EXPECT_EQ(record.wVersion, MAKEWORD(1, 1));
            EXPECT_EQ(WSACleanup(), 0);
        }
    }
}

TEST(SocketsStartup, VersionWordHasTheMajorVersionInItsLowByte)
{
    EXPECT_EQ(MAKEWORD(1, 1), 0x0101);
    EXPECT_EQ(MAKEWORD(2, 0), 0x0002);
    EXPECT_EQ(MAKEWORD(0, 2), 0x0200);
}

}  // namespace
