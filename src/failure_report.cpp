#include "failure_report.h"

#include <cstdlib>

#include "number_text.h"
#include "program_file.h"
#include "std_handles.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// Text in a buffer of its own, cut off where the buffer is full: the
// failure report is made in one, since memory may have run out.
struct FixedText {
    char data[1024];
    std::size_t size;

    void Append(std::string_view text)
    {
        for (const char c : text) {
            if (size == sizeof data)
                return;
            data[size++] = c;
        }
    }
};

}  // namespace

void ReportFailure(std::string_view kind, std::string_view message,
                   std::uintptr_t where) noexcept
{
    char name[kFileNameSize];
    // Room kept for what follows the message, so that only the message is
    // ever cut off.
    constexpr std::size_t kEnding = 1 + 2 * kLineEnd.size();
    FixedText report{};
    report.Append("Exception ");
    report.Append(kind);
    report.Append(" in module ");
    report.Append(ProgramFileName(name, sizeof name));
    report.Append(" at ");
    report.Append(AddressText(where));
    report.Append(".");
    report.Append(kLineEnd);
    const std::size_t used = report.size + kEnding;
    const std::size_t room = used < sizeof report.data ? sizeof report.data - used : 0;
    report.Append(message.substr(0, room));
    if (message.empty() || message.back() != '.')
        report.Append(".");
    report.Append(kLineEnd);
    report.Append(kLineEnd);
    WriteAll(StdStream::Error, report.data, report.size);
}

void ReportIoFailure(const IoFailure& failure) noexcept
{
    FixedText message{};
    message.Append("I/O error ");
    message.Append(DecimalText(failure.error));
    ReportFailure("IOError", {message.data, message.size}, failure.where);
}

void ReportUncaughtFailure() noexcept
{
    static bool entered = false;
    if (!entered) {
        entered = true;
        ReportFailure("Terminate", "A failure that nothing handled stopped the program",
                      0);
    }
    std::_Exit(1);
}
