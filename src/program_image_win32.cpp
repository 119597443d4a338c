// The program's image on Windows: the linker marks its base, where the
// module's headers start, with __ImageBase; a place in it is given as its
// distance from there, as Windows' own tools give it (a relative virtual
// address).
#include "program_image.h"

#include <windows.h>

// Defined by the linker; the reserved name is its own.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" const IMAGE_DOS_HEADER __ImageBase;

std::uintptr_t ImageOffset(std::uintptr_t code) noexcept
{
    return code - reinterpret_cast<std::uintptr_t>(&__ImageBase);
}
