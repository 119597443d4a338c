#include "console.h"

#include "console_io.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kEndOfFile = 26;  // Ctrl+Z

std::string HexDigits(std::uintmax_t value, std::size_t min_digits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    do {
        text.insert(text.begin(), kDigits[value % 16]);
        value /= 16;
    } while (value != 0);
    if (text.size() < min_digits)
        text.insert(0, min_digits - text.size(), '0');
    return text;
}

}  // namespace

void WriteLine(std::string_view text)
{
    std::string line;
    line.reserve(text.size() + kLineEnd.size());
    line.append(text).append(kLineEnd);
    const int error = WriteAll(StdStream::Output, line.data(), line.size());
    if (error != 0)
        throw IoFailure{error, reinterpret_cast<std::uintptr_t>(&WriteLine)};
}

void ReadLine()
{
    for (;;) {
        char byte = 0;
        bool at_end = false;
        const int error = ReadByte(byte, at_end);
        if (error != 0)
            throw IoFailure{error, reinterpret_cast<std::uintptr_t>(&ReadLine)};
        if (at_end || byte == '\n' || byte == kEndOfFile)
            return;
    }
}

void ReportFailure(std::string_view kind, std::string_view message, std::uintptr_t where)
{
    std::string report = "Exception ";
    report.append(kind).append(" in module ").append(ProgramFileName());
    report.append(" at ").append(AddressText(where)).append(".");
    report.append(kLineEnd).append(message);
    if (message.empty() || message.back() != '.')
        report.append(".");
    report.append(kLineEnd).append(kLineEnd);
    WriteAll(StdStream::Error, report.data(), report.size());
}

void ReportIoFailure(const IoFailure& failure)
{
    ReportFailure("IOError", "I/O error " + DecimalText(failure.error), failure.where);
}

std::string DecimalText(int value)
{
    // Work on the magnitude as an unsigned number, which also holds the
    // magnitude of the most negative int.
    const bool negative = value < 0;
    std::uintmax_t magnitude = negative ? 0 - static_cast<std::uintmax_t>(value)
                                        : static_cast<std::uintmax_t>(value);
    std::string text;
    do {
        text.insert(text.begin(), static_cast<char>('0' + magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        text.insert(text.begin(), '-');
    return text;
}

std::string HexText(std::uint32_t value) { return HexDigits(value, 1); }

std::string AddressText(std::uintptr_t address) { return HexDigits(address, 8); }
