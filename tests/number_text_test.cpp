// The number forms of the trace lines and the failure report.
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "number_text.h"

namespace {

TEST(NumberText, DecimalIsSignedWithoutPadding)
{
    const std::pair<int, const char*> cases[] = {
        {0, "0"},
        {7, "7"},
        {-1, "-1"},
        {10092, "10092"},
        {INT_MAX, "2147483647"},
        {INT_MIN, "-2147483648"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(std::string_view(DecimalText(value)), text);
}

TEST(NumberText, HexIsUpperCaseWithoutPadding)
{
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "0"},
        {0xA, "A"},
        {0x2010A, "2010A"},
        {0xC800000A, "C800000A"},
        {0xFFFFFFFF, "FFFFFFFF"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(std::string_view(HexText(value)), text);
}

TEST(NumberText, AddressIsPaddedToEightDigits)
{
    const std::pair<std::uintptr_t, const char*> cases[] = {
        {0, "00000000"},
        {0xABC, "00000ABC"},
        {0x0040FE10, "0040FE10"},
        {0xDEADBEEF, "DEADBEEF"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(std::string_view(AddressText(value)), text);
    // The widest address fills every digit.
    EXPECT_EQ(std::string_view(AddressText(UINTPTR_MAX)),
              std::string(2 * sizeof(std::uintptr_t), 'F'));
    if (sizeof(std::uintptr_t) > 4) {
        EXPECT_EQ(
            std::string_view(AddressText(static_cast<std::uintptr_t>(0x7F12345678AB))),
            "7F12345678AB");
    }
}

}  // namespace
