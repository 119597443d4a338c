// What the compilers that build this program spell differently, each
// behind one name: GCC and clang (also for MinGW) one way, MSVC's cl and
// clang-cl another.
#ifndef LOCALIP_TOOLCHAIN_H
#define LOCALIP_TOOLCHAIN_H

#ifdef _MSC_VER

#include <intrin.h>

// Keeps a routine out of its callers' code, so that it has a caller to
// return to.
#define LOCALIP_NOINLINE __declspec(noinline)

// The address that the routine it stands in returns to, in its caller.
#define LOCALIP_RETURN_ADDRESS() _ReturnAddress()

#else

#define LOCALIP_NOINLINE [[gnu::noinline]]
#define LOCALIP_RETURN_ADDRESS() __builtin_return_address(0)

#endif

#endif
