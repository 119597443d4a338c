#include "console.h"

#include "fixed_text.h"
#include "std_handles.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kLineFeed = '\n';
constexpr char kEndOfFile = 26;  // Ctrl+Z

// Every line of the program fits in one such buffer, and so goes out in
// one write; a longer one would go out in parts.
using LineText = FixedText<512>;

// How much of the input one read takes where it may take more than a byte.
constexpr std::size_t kReadBlockSize = 8192;

[[noreturn]] void Fail(int error, std::uintptr_t where) { throw IoFailure{error, where}; }

std::uintptr_t WriteLineAddress()
{
    void (*const routine)(std::initializer_list<std::string_view>) = &WriteLine;
    return reinterpret_cast<std::uintptr_t>(routine);
}

void WriteOut(LineText& line)
{
    const int error = WriteAll(StdStream::Output, line.data, line.size);
    if (error != 0)
        Fail(error, WriteLineAddress());
    line.size = 0;
}

// Adds a piece to the line, writing out what the buffer cannot hold.
void Put(LineText& line, std::string_view piece)
{
    for (;;) {
        piece.remove_prefix(line.Append(piece));
        if (piece.empty())
            return;
        WriteOut(line);
    }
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

void StartConsole() { PrepareStdHandles(); }

void WriteLine(std::initializer_list<std::string_view> pieces)
{
    LineText line;  // no need to clear what is written over
    line.size = 0;
    for (const std::string_view piece : pieces)
        Put(line, piece);
    Put(line, kLineEnd);
    WriteOut(line);
}

void WriteLine(std::string_view text) { WriteLine({text}); }

void ReadLine()
{
    const auto where = reinterpret_cast<std::uintptr_t>(&ReadLine);
    // A pipe cannot take back what was read past the line, which belongs to
    // the next reader of the input: there the line is read byte by byte. A
    // file can be set back to just after the line, and a terminal in line
    // mode gives at most one line at a time.
    const InputKind kind = StdInputKind();
    char block[kReadBlockSize];
    const std::size_t size = kind == InputKind::Stream ? 1 : sizeof block;
    for (;;) {
        std::size_t got = 0;
        const int error = ReadInput(block, size, got);
        if (error != 0)
            Fail(error, where);
        if (got == 0)
            return;
        const std::size_t end = LineEnd(block, got);
        if (end == got)
            continue;
        const std::size_t past_line = got - end - 1;
        if (kind == InputKind::File && past_line > 0) {
            const int rewind_error = RewindInput(past_line);
            if (rewind_error != 0)
                Fail(rewind_error, where);
        }
        return;
    }
}
