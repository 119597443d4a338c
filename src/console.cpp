#include "console.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

#include "failure_report.h"
#include "fixed_text.h"
#include "program_image.h"
#include "std_streams.h"
#include "text_view.h"
#include "toolchain.h"

namespace {

constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = 26;  // Ctrl+Z

// Every line of the program fits in one such buffer, and so goes out in
// one write; a longer one would go out in parts.
using LineText = FixedText<512>;

// How much of a file one read takes.
constexpr std::size_t kReadBlockSize = 8192;

// A byte of the call that returns to return_address (which may be on the
// next source line): bit 0 cleared, the Thumb mark on 32-bit Arm, then one
// byte back, still in the call, as no call is shorter than 2 bytes.
std::uintptr_t CallAddress(const void* return_address)
{
    const auto returns_to = reinterpret_cast<std::uintptr_t>(return_address);
    return (returns_to & ~std::uintptr_t{1}) - 1;
}

// The end of a run whose console read or write failed: the report, naming
// the call in the program that asked for the line (caller is where that
// call returns to), then status 1. What was written before stays written:
// no line waits in a buffer.
[[noreturn]] void Fail(int error, const void* caller)
{
    ReportIoFailure(error, ImageOffset(CallAddress(caller)));
    EndRunNow(1);
}

void WriteOut(LineText& line, const void* caller)
{
    const int error = WriteAll(StdStream::Output, line.data, line.size);
    if (error != 0)
        Fail(error, caller);
    line.size = 0;
}

// Adds a piece to the line, writing out what the buffer cannot hold.
void Put(LineText& line, std::string_view piece, const void* caller)
{
    for (;;) {
        piece = TextAfter(piece, line.Append(piece));
        if (piece.empty())
            return;
        WriteOut(line, caller);
    }
}

void WritePieces(std::initializer_list<std::string_view> pieces, const void* caller)
{
    LineText line;  // no need to clear what is written over
    line.size = 0;
    for (const std::string_view piece : pieces)
        Put(line, piece, caller);
    Put(line, kLineEnd, caller);
    WriteOut(line, caller);
}

// Where the first line feed or byte 26 stands in the bytes, or size.
std::size_t LineEnd(const char* bytes, std::size_t size)
{
    std::size_t at = 0;
    while (at < size && bytes[at] != kLineFeed && bytes[at] != kEndOfFile)
        ++at;
    return at;
}

}  // namespace

// The routines below are the places a failure report names: each takes
// the address its caller returns to, none is inlined into its caller, and
// the program's code is built so that no call to them becomes a jump
// (-fno-optimize-sibling-calls, where the compiler has it), so that the
// address is always in the caller's own code, in the call.
LOCALIP_NOINLINE void WriteLine(std::initializer_list<std::string_view> pieces)
{
    WritePieces(pieces, LOCALIP_RETURN_ADDRESS());
}

LOCALIP_NOINLINE void WriteLine(std::string_view text)
{
    WritePieces({text}, LOCALIP_RETURN_ADDRESS());
}

LOCALIP_NOINLINE void ReadLine()
{
    const void* const caller = LOCALIP_RETURN_ADDRESS();
    // What follows the line is left for the next reader of the input: input
    // that seeks is read in blocks and moved back to just after the line,
    // other input (a pipe, a terminal) a byte at a time.
    char block[kReadBlockSize];
    const std::size_t size = StdInputSeeks() ? sizeof block : 1;
    for (;;) {
        std::size_t got = 0;
        const int error = ReadInput(block, size, got);
        if (error != 0)
            Fail(error, caller);
        if (got == 0)
            return;
        const std::size_t end = LineEnd(block, got);
        if (end == got)
            continue;
        const std::size_t past_line = got - end - 1;
        if (past_line > 0) {
            const int rewind_error = RewindInput(past_line);
            if (rewind_error != 0)
                Fail(rewind_error, caller);
        }
        return;
    }
}
