#include "number_text.h"

#include <cstddef>
#include <cstdint>

namespace {

// The widest value written: an address. An int's magnitude and a 32-bit
// number fit in it too; on a 32-bit machine its division is the
// processor's own, with no routine of the compiler's run-time behind it.
using Value = std::uintptr_t;
static_assert(sizeof(Value) >= sizeof(unsigned) && sizeof(Value) >= sizeof(std::uint32_t),
              "every value written fits in an address");

// Writes the digits of value in the given base from the end of the
// buffer backwards, at least min_digits of them (the leading ones those of
// a value gone to 0), then moves them to its start.
NumberText Digits(Value value, unsigned base, std::size_t min_digits, bool negative)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    NumberText text{};
    constexpr std::size_t kRoom = sizeof text.digits;
    std::size_t start = kRoom;
    do {
        text.digits[--start] = kDigits[value % base];
        value /= base;
    } while (value != 0 || kRoom - start < min_digits);
    if (negative)
        text.digits[--start] = '-';
    text.size = kRoom - start;
    for (std::size_t i = 0; i < text.size; ++i)
        text.digits[i] = text.digits[start + i];
    return text;
}

}  // namespace

NumberText DecimalText(int value)
{
    // The magnitude as an unsigned number, which also holds the magnitude
    // of the most negative int.
    const bool negative = value < 0;
    const unsigned magnitude =
        negative ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    return Digits(magnitude, 10, 1, negative);
}

NumberText HexText(std::uint32_t value) { return Digits(value, 16, 1, false); }

NumberText AddressText(std::uintptr_t address) { return Digits(address, 16, 8, false); }
