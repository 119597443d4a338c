// The running program's own file name, for the failure report; one
// implementation for each platform.
#ifndef LOCALIP_PROGRAM_FILE_H
#define LOCALIP_PROGRAM_FILE_H

#include <algorithm>
#include <cstddef>
#include <string_view>

// Room for the longest file name that a folder can hold.
constexpr std::size_t kFileNameSize = 256;

// The file name of the running program, without its folder, copied into
// buffer (cut off to fit size); or the built-in name when the system
// cannot tell it. Allocates nothing that it cannot do without.
std::string_view ProgramFileName(char* buffer, std::size_t size) noexcept;

// The part of a path after its last separator, copied into buffer as far
// as it fits; for the platforms' ProgramFileName.
inline std::string_view CopyBaseName(std::string_view path, std::string_view separators,
                                     char* buffer, std::size_t size)
{
    const auto is_separator = [separators](char c) {
        return std::any_of(separators.begin(), separators.end(),
                           [c](char separator) { return c == separator; });
    };
    std::size_t start = path.size();
    while (start > 0 && !is_separator(path[start - 1]))
        --start;
    path.remove_prefix(start);
    std::size_t copied = 0;
    for (; copied < path.size() && copied < size; ++copied)
        buffer[copied] = path[copied];
    return {buffer, copied};
}

#endif
