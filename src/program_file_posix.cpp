// The running program's file name on POSIX systems, from the link that
// Linux keeps in /proc; elsewhere the built-in name.
#include "program_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace {

constexpr std::string_view kBuiltInName = "localip";
constexpr std::string_view kDeletedMark = " (deleted)";

// The path of the running program as the kernel gives it, NUL-terminated,
// in a buffer from malloc that grows until the path fits; null when it
// cannot be had.
char* ProgramPath(std::size_t& length)
{
    for (std::size_t size = 256; size <= 1 << 20; size *= 2) {
        char* path = static_cast<char*>(std::malloc(size));
        if (path == nullptr)
            return nullptr;
        const ssize_t got = readlink("/proc/self/exe", path, size);
        if (got > 0 && static_cast<std::size_t>(got) < size) {
            path[got] = '\0';
            length = static_cast<std::size_t>(got);
            return path;
        }
        std::free(path);
        if (got <= 0)
            return nullptr;
    }
    return nullptr;
}

// The path without the mark that the kernel puts after that of a program
// whose file was deleted or replaced while it ran, unless a file of that
// very name exists.
std::string_view WithoutDeletedMark(const char* path, std::size_t length)
{
    const std::string_view full(path, length);
    struct stat status {};
    if (full.size() <= kDeletedMark.size() ||
        full.substr(full.size() - kDeletedMark.size()) != kDeletedMark ||
        lstat(path, &status) == 0)
        return full;
    return full.substr(0, full.size() - kDeletedMark.size());
}

}  // namespace

std::string_view ProgramFileName(char* buffer, std::size_t size) noexcept
{
    std::size_t length = 0;
    char* path = size > 0 ? ProgramPath(length) : nullptr;
    if (path == nullptr)
        return kBuiltInName;
    const std::string_view full = WithoutDeletedMark(path, length);
    const std::size_t copied = full.substr(full.rfind('/') + 1).copy(buffer, size);
    std::free(path);
    return {buffer, copied};
}
