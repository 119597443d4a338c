// The running program's file name on Windows, from the module's path.
#include "program_file.h"

#include <windows.h>

namespace {

// The longest path that Windows gives for a module, in characters.
constexpr DWORD kLongestPath = 32768;

}  // namespace

std::string_view ProgramFileName(FileName& name) noexcept
{
    constexpr std::string_view kBuiltInName = "localip.exe";
    char path[kLongestPath];
    // A path that does not fit is cut off, and then fills the buffer.
    const DWORD length = GetModuleFileNameA(nullptr, path, kLongestPath);
    if (length == 0 || length >= kLongestPath)
        return kBuiltInName;
    return BaseName({path, length}, "\\/", name);
}
