// The running program's file name on POSIX systems, from the link that
// Linux keeps in /proc; elsewhere the built-in name.
#include "program_file.h"

#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <string_view>

#include "text_view.h"

namespace {

constexpr std::string_view kBuiltInName = "localip";
constexpr std::string_view kDeletedMark = " (deleted)";

// Whether there is a file at path, link or not: readlink fails with
// EINVAL on a file that is no link.
bool Exists(const char* path)
{
    char first = 0;
    return readlink(path, &first, 1) >= 0 || errno == EINVAL;
}

// The path without the mark that the kernel puts after that of a program
// whose file was deleted or replaced while it ran, unless a file of that
// very name exists. path is NUL-terminated.
std::string_view WithoutDeletedMark(const char* path, std::size_t length)
{
    const std::string_view full(path, length);
    if (full.size() <= kDeletedMark.size())
        return full;
    const std::size_t kept = full.size() - kDeletedMark.size();
    if (TextAfter(full, kept) != kDeletedMark || Exists(path))
        return full;
    return TextBefore(full, kept);
}

}  // namespace

std::string_view ProgramFileName(FileName& name) noexcept
{
    // The kernel gives no longer path than this for the link.
    char path[PATH_MAX + 1];
    const ssize_t got = readlink("/proc/self/exe", path, sizeof path);
    if (got <= 0 || static_cast<std::size_t>(got) >= sizeof path)
        return kBuiltInName;
    path[got] = '\0';
    return BaseName(WithoutDeletedMark(path, static_cast<std::size_t>(got)), "/", name);
}
