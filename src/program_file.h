// The running program's own file name, for the failure report; one
// implementation for each platform.
#ifndef LOCALIP_PROGRAM_FILE_H
#define LOCALIP_PROGRAM_FILE_H

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "text_view.h"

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
    const auto last = std::find_if(path.rbegin(), path.rend(), is_separator);
    const std::string_view name =
        TextAfter(path, static_cast<std::size_t>(path.rend() - last));
    const std::size_t copied = name.size() < size ? name.size() : size;
    std::char_traits<char>::copy(buffer, name.data(), copied);
    return {buffer, copied};
}

#endif
