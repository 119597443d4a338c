#include "failure_report.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fixed_text.h"
#include "number_text.h"
#include "program_file.h"
#include "std_streams.h"

namespace {

constexpr std::string_view kFirst = "Exception IOError in module ";
constexpr std::string_view kAt = " at ";
constexpr std::string_view kMessage = "I/O error ";

// The report is made in a buffer of its own, since memory may have run
// out, with room for the longest name and numbers: nothing is cut off.
constexpr std::size_t kLongestReport =
    kFirst.size() + sizeof FileName::data + kAt.size() + sizeof NumberText::digits + 1 +
    kMessage.size() + sizeof NumberText::digits + 1 + (3 * kLineEnd.size());
using ReportText = FixedText<kLongestReport>;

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

void ReportIoFailure(int error, std::uintptr_t where) noexcept
{
    FileName name;
    const NumberText address = AddressText(where);
    const NumberText number = DecimalText(error);
    ReportText report;  // no need to clear what is written over
    report.size = 0;
    report.Append(kFirst);
    AppendPrintable(report, ProgramFileName(name));
    report.Append(kAt);
    report.Append(address);
    report.Append(".");
    report.Append(kLineEnd);
    report.Append(kMessage);
    report.Append(number);
    report.Append(".");  // the message has no full stop of its own
    report.Append(kLineEnd);
    report.Append(kLineEnd);
    WriteAll(StdStream::Error, report.data, report.size);
}
