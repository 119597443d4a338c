// The number forms of the trace lines and the failure report, made in
// place: none of them allocates, so the report can use them when memory
// has run out.
#ifndef LOCALIP_NUMBER_TEXT_H
#define LOCALIP_NUMBER_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string_view>

// The digits of one number, with room for the longest of them: a sign and
// the decimal digits of an int, or the hexadecimal digits of an address.
// It becomes a string_view only while it is kept in a variable: a view of
// a temporary one would outlive its digits, so that does not compile.
struct NumberText {
    char digits[(2 * sizeof(std::uintmax_t)) + 2];
    std::size_t size;

    operator std::string_view() const& { return {digits, size}; }
    operator std::string_view() const&& = delete;
};

// Signed decimal: "-12", "0", "10092".
NumberText DecimalText(int value);

// Upper-case hexadecimal without leading zeros: "C800000A", "0".
NumberText HexText(std::uint32_t value);

// Upper-case hexadecimal padded with zeros to at least eight digits:
// "00000000" for a null pointer.
NumberText AddressText(std::uintptr_t address);

#endif
