// The console's lines, beyond what the program itself ever writes.
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "capture.h"
#include "console.h"
#include "descriptors.h"

namespace {

TEST(Console, LineLongerThanItsBufferIsWrittenWhole)
{
    std::string long_piece(5000, 'x');
    for (std::size_t i = 0; i < long_piece.size(); i += 7)
        long_piece[i] = static_cast<char>('a' + (i % 26));
    const auto write = [&] { WriteLine({"start ", long_piece, "", long_piece, " end"}); };
    const std::string written = Capture(kStdOutput, write);
    EXPECT_EQ(written, "start " + long_piece + long_piece + " end\r\n");
}

}  // namespace
