// The running program's own file name, for the failure report; one
// implementation for each platform.
#ifndef LOCALIP_PROGRAM_FILE_H
#define LOCALIP_PROGRAM_FILE_H

#include <cstddef>
#include <string_view>

// Room for the longest file name that a folder can hold.
constexpr std::size_t kFileNameSize = 256;

// The file name of the running program, without its folder, copied into
// buffer (cut off to fit size); or the built-in name when the system
// cannot tell it. Allocates nothing that it cannot do without.
std::string_view ProgramFileName(char* buffer, std::size_t size) noexcept;

#endif
