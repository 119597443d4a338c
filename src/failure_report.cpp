#include "failure_report.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fixed_text.h"
#include "number_text.h"
#include "program_file.h"
#include "std_handles.h"
#include "text_view.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The report is made in a buffer of its own, since memory may have run
// out; a message too long for it is cut off.
using ReportText = FixedText<1024>;

// Appends text with each control byte shown as '?', so that no byte of a
// file name can break the report's lines.
void AppendPrintable(ReportText& report, std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const char shown = byte < 0x20 || byte == 0x7F ? '?' : c;
        report.Append({&shown, 1});
    }
}

}  // namespace

void ReportFailure(std::string_view kind, std::string_view message,
                   std::uintptr_t where) noexcept
{
    char name[kFileNameSize];
    const NumberText address = AddressText(where);
    // Room kept for what follows the message, so that only the message is
    // ever cut off.
    constexpr std::size_t kEnding = 1 + (2 * kLineEnd.size());
    ReportText report{};
    report.Append("Exception ");
    report.Append(kind);
    report.Append(" in module ");
    AppendPrintable(report, ProgramFileName(name, sizeof name));
    report.Append(" at ");
    report.Append(address);
    report.Append(".");
    report.Append(kLineEnd);
    const std::size_t used = report.size + kEnding;
    const std::size_t room = used < sizeof report.data ? sizeof report.data - used : 0;
    report.Append({message.data(), message.size() < room ? message.size() : room});
    // The message's last byte, or nothing when it is empty.
    if (TextAfter(message, message.size() - 1) != ".")
        report.Append(".");
    report.Append(kLineEnd);
    report.Append(kLineEnd);
    WriteAll(StdStream::Error, report.data, report.size);
}

void ReportIoFailure(int error, std::uintptr_t where) noexcept
{
    const NumberText number = DecimalText(error);
    FixedText<32> message{};
    message.Append("I/O error ");
    message.Append(number);
    ReportFailure("IOError", message.View(), where);
}
