// The program's image on ELF systems (Linux, the BSDs): the loader knows
// how far from the addresses in the program's file it mapped the program,
// its load bias, and dl_iterate_phdr tells it, the running program first.
// The bias is the loader's own figure, which a file rewritten after the
// link (its segments moved, a library added) leaves right; the program
// reads no header of its own in memory.
#include "program_image.h"

#include <link.h>

#include <cstddef>
#include <cstdint>

namespace {

// Called by dl_iterate_phdr for each object loaded, the program itself
// first: takes its bias and stops the walk there. Its form is the one that
// dl_iterate_phdr calls, info not const.
// cppcheck-suppress constParameterCallback
int TakeFirstBias(dl_phdr_info* info, std::size_t /*size*/, void* bias) noexcept
{
    *static_cast<std::uintptr_t*>(bias) = info->dlpi_addr;
    return 1;
}

}  // namespace

std::uintptr_t ImageOffset(std::uintptr_t code) noexcept
{
    // No object at all: the address as it stands.
    std::uintptr_t bias = 0;
    dl_iterate_phdr(TakeFirstBias, &bias);
    return code - bias;
}
