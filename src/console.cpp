#include "console.h"

#include <numeric>
#include <string>

#include "std_handles.h"

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kEndOfFile = 26;  // Ctrl+Z

}  // namespace

void WriteLine(std::initializer_list<std::string_view> pieces)
{
    std::string line;
    line.reserve(std::accumulate(
        pieces.begin(), pieces.end(), kLineEnd.size(),
        [](std::size_t size, std::string_view piece) { return size + piece.size(); }));
    for (const std::string_view piece : pieces)
        line.append(piece);
    line.append(kLineEnd);
    const int error = WriteAll(StdStream::Output, line.data(), line.size());
    if (error != 0) {
        void (*const routine)(std::initializer_list<std::string_view>) = &WriteLine;
        throw IoFailure{error, reinterpret_cast<std::uintptr_t>(routine)};
    }
}

void WriteLine(std::string_view text) { WriteLine({text}); }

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
