// Preloaded into the program under test (LD_PRELOAD): logs every malloc,
// calloc, realloc and aligned allocation that the program's own file makes from the start
// of main on, as the call's offset in that file, one line each, to the file that
// LOCALIP_ALLOCATION_LOG names. The C library's own allocations, its resolver's among
// them, come from its own file and are not logged.
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The C library's own allocators, which the ones below hand on to.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t nmemb, std::size_t size);
void* __libc_realloc(void* ptr, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

namespace {

using Main = int (*)(int, char**, char**);
using StartMain = int (*)(Main, int, char**, void (*)(), void (*)(), void (*)(), void*);

bool in_main = false;
int log_file = -1;
std::uintptr_t program_start = 0;
std::uintptr_t program_end = 0;
Main program_main = nullptr;

// The address range of the program's own file: the first object the
// loader lists.
int FindProgram(dl_phdr_info* info, std::size_t, void*)
{
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type != PT_LOAD)
            continue;
        const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
        if (program_start == 0 || start < program_start)
            program_start = start;
        program_end = std::max<std::uintptr_t>(program_end, start + segment.p_memsz);
    }
    return 1;  // the program alone
}

int CountingMain(int argc, char** argv, char** environment)
{
    dl_iterate_phdr(FindProgram, nullptr);
    if (const char* path = std::getenv("LOCALIP_ALLOCATION_LOG"))
        log_file = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    in_main = true;
    return program_main(argc, argv, environment);
}

void Log(const char* call, void* caller)
{
    const auto address = reinterpret_cast<std::uintptr_t>(caller);
    if (!in_main || log_file < 0 || address < program_start || address >= program_end)
        return;
    char line[64];
    std::size_t size = 0;
    for (const char* c = call; *c != '\0'; ++c)
        line[size++] = *c;
    line[size++] = ' ';
    const std::uintptr_t offset = address - program_start;
    for (int shift = 60; shift >= 0; shift -= 4)
        line[size++] = "0123456789abcdef"[(offset >> shift) & 0xF];
    line[size++] = '\n';
    if (write(log_file, line, size) < 0)
        std::_Exit(99);
}

}  // namespace

// The calls that the program makes of the C library, taken over.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
extern "C" {

int __libc_start_main(Main main, int argc, char** argv, void (*init)(), void (*fini)(),
                      void (*rtld_fini)(), void* stack_end)
{
    program_main = main;
    const auto next = reinterpret_cast<StartMain>(dlsym(RTLD_NEXT, "__libc_start_main"));
    return next(CountingMain, argc, argv, init, fini, rtld_fini, stack_end);
}

void* malloc(std::size_t size)
{
    Log("malloc", __builtin_return_address(0));
    return __libc_malloc(size);
}

void* calloc(std::size_t nmemb, std::size_t size)
{
    Log("calloc", __builtin_return_address(0));
    return __libc_calloc(nmemb, size);
}

void* realloc(void* ptr, std::size_t size)
{
    Log("realloc", __builtin_return_address(0));
    return __libc_realloc(ptr, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    Log("aligned_alloc", __builtin_return_address(0));
    return __libc_memalign(alignment, size);
}

int posix_memalign(void** memptr, std::size_t alignment, std::size_t size)
{
    Log("posix_memalign", __builtin_return_address(0));
    *memptr = __libc_memalign(alignment, size);
    return *memptr != nullptr ? 0 : ENOMEM;
}
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
