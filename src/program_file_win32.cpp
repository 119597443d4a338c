// The running program's file name on Windows, from the module's path.
#include "program_file.h"

#include <windows.h>

#include <cstdlib>

std::string_view ProgramFileName(char* buffer, std::size_t size) noexcept
{
    constexpr std::string_view kBuiltInName = "localip.exe";
    if (size == 0)
        return kBuiltInName;
    // The path is cut off, without a NUL, when it does not fit: grow the
    // buffer until it does, up to the longest path that Windows allows.
    for (DWORD room = MAX_PATH; room <= 0x10000; room *= 2) {
        char* path = static_cast<char*>(std::malloc(room));
        if (path == nullptr)
            return kBuiltInName;
        const DWORD length = GetModuleFileNameA(nullptr, path, room);
        if (length > 0 && length < room) {
            const std::string_view full(path, length);
            const std::size_t copied =
                full.substr(full.find_last_of("\\/") + 1).copy(buffer, size);
            std::free(path);
            return {buffer, copied};
        }
        std::free(path);
        if (length == 0)
            return kBuiltInName;
    }
    return kBuiltInName;
}
