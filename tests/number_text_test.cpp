// The number forms of the trace lines and the failure report.
#include <climits>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <gtest/gtest.h>

#include "number_text.h"

namespace {

// A number form kept, as a caller keeps it, then viewed.
std::string Text(const NumberText& number)
{
    return std::string(std::string_view(number));
}

// A view of a temporary would outlive its digits: only a kept one converts.
static_assert(std::is_convertible_v<const NumberText&, std::string_view>);
static_assert(!std::is_convertible_v<NumberText, std::string_view>);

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
        EXPECT_EQ(Text(DecimalText(value)), text);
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
        EXPECT_EQ(Text(HexText(value)), text);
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
        EXPECT_EQ(Text(AddressText(value)), text);
    // The widest address fills every digit.
    EXPECT_EQ(Text(AddressText(UINTPTR_MAX)),
              std::string(2 * sizeof(std::uintptr_t), 'F'));
    if (sizeof(std::uintptr_t) > 4) {
        EXPECT_EQ(Text(AddressText(static_cast<std::uintptr_t>(0x7F12345678AB))),
                  "7F12345678AB");
    }
}

}  // namespace
