/* Stand-in of the toolchain for 32-bit Windows with clang-cl against
   Wine's headers (clang-cl-wine-i686.cmake): for 32-bit x86, Wine's
   winnt.h defines the 64-bit interlocked functions inline under the
   names of compiler intrinsics that MSVC has only for 64-bit code, and
   clang-cl has for every target, which refuses their definition. They
   are renamed here; the program uses none of them. */
#define _InterlockedAnd64 localip_wine_InterlockedAnd64
#define _InterlockedCompareExchangePointer localip_wine_InterlockedCompareExchangePointer
#define _InterlockedDecrement64 localip_wine_InterlockedDecrement64
#define _InterlockedExchangeAdd64 localip_wine_InterlockedExchangeAdd64
#define _InterlockedExchangePointer localip_wine_InterlockedExchangePointer
#define _InterlockedIncrement64 localip_wine_InterlockedIncrement64
#define _InterlockedOr64 localip_wine_InterlockedOr64
#define _InterlockedXor64 localip_wine_InterlockedXor64
#include_next <winnt.h>
