// The program's image on ELF systems (Linux, the BSDs): the linker marks
// its start, the ELF header, with __ehdr_start, and the header's segment
// table says where the linker meant that start to be.
#include "program_image.h"

#include <elf.h>
#include <link.h>

#include <cstdint>

// Defined by the linker; the reserved name is its own.
// NOLINTNEXTLINE(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" const ElfW(Ehdr) __ehdr_start;

std::uintptr_t ImageOffset(const void* code) noexcept
{
    const ElfW(Ehdr)& header = __ehdr_start;
    const auto* image = reinterpret_cast<const unsigned char*>(&header);
    const auto* segments = reinterpret_cast<const ElfW(Phdr)*>(image + header.e_phoff);
    // The segment that holds the header, from the file's start: 0 in a
    // position-independent program, a fixed address in any other.
    std::uintptr_t linked_at = 0;
    for (int i = 0; i < header.e_phnum; ++i) {
        if (segments[i].p_type == PT_LOAD && segments[i].p_offset == 0) {
            linked_at = segments[i].p_vaddr;
            break;
        }
    }
    const auto loaded_at = reinterpret_cast<std::uintptr_t>(image);
    return reinterpret_cast<std::uintptr_t>(code) - (loaded_at - linked_at);
}
