// The running program's own file name, for the failure report; one
// implementation for each platform.
#ifndef LOCALIP_PROGRAM_FILE_H
#define LOCALIP_PROGRAM_FILE_H

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "fixed_text.h"
#include "text_view.h"

// Room for the longest file name that a folder can hold.
using FileName = FixedText<256>;

// The file name of the running program, without its folder, kept in name
// (cut off to fit); or the built-in name when the system cannot tell it.
// Allocates nothing that it cannot do without.
std::string_view ProgramFileName(FileName& name) noexcept;

// The part of a path after its last separator, kept in name as far as it
// fits; for the platforms' ProgramFileName.
inline std::string_view BaseName(std::string_view path, std::string_view separators,
                                 FileName& name)
{
    const auto is_separator = [separators](char c) {
        return std::any_of(separators.begin(), separators.end(),
                           [c](char separator) { return c == separator; });
    };
    const auto last = std::find_if(path.rbegin(), path.rend(), is_separator);
    name.size = 0;
    name.Append(TextAfter(path, static_cast<std::size_t>(path.rend() - last)));
    return name.View();
}

#endif
