// Where a place in the program's code lies in the program's own image,
// one implementation for each platform: the same on every run of the same
// build, wherever the system loaded it.
#ifndef LOCALIP_PROGRAM_IMAGE_H
#define LOCALIP_PROGRAM_IMAGE_H

#include <cstdint>

// The address of code in the running program as the program's file gives
// it, without the shift of the load address: what addr2line takes to name
// the routine and the line.
std::uintptr_t ImageOffset(std::uintptr_t code) noexcept;

#endif
