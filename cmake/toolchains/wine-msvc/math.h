/* Stand-in of the toolchain for 32-bit Windows with clang-cl against
   Wine's headers (clang-cl-wine-i686.cmake): Wine's math.h for its C
   library, msvcrt.dll, lacks most of the C99 functions, and libc++'s
   <cmath>, which its <utility> includes, names every C99 one. Those that
   it names and Wine's header lacks (Wine 8's and 10's) are declared here,
   declarations alone, which a header that has them does not contradict;
   the program calls none of them. */
#include_next <math.h>

#ifndef LOCALIP_WINE_MSVC_MATH_H
#define LOCALIP_WINE_MSVC_MATH_H

#ifdef __cplusplus
extern "C" {
#endif
long double acosl(long double);
long double asinl(long double);
long double atanl(long double);
long double atan2l(long double, long double);
long double ceill(long double);
long double cosl(long double);
long double coshl(long double);
long double expl(long double);
long double fabsl(long double);
long double floorl(long double);
long double fmodl(long double, long double);
long double frexpl(long double, int *);
long double ldexpl(long double, int);
long double logl(long double);
long double log10l(long double);
long double modfl(long double, long double *);
long double powl(long double, long double);
long double sinl(long double);
long double sinhl(long double);
long double sqrtl(long double);
long double tanl(long double);
long double tanhl(long double);
long double acoshl(long double);
long double asinhl(long double);
long double atanhl(long double);
long double cbrtl(long double);
float erfcf(float);
long double erfcl(long double);
long double erfl(long double);
long double exp2l(long double);
long double expm1l(long double);
long double fdiml(long double, long double);
long double fmaxl(long double, long double);
long double fminl(long double, long double);
long double hypotl(long double, long double);
int ilogbl(long double);
long double lgammal(long double);
long double log1pl(long double);
long double log2l(long double);
long double logbl(long double);
long double nearbyintl(long double);
long double nextafterl(long double, long double);
float nexttowardf(float, long double);
long double nexttowardl(long double, long double);
long double remainderl(long double, long double);
long double remquol(long double, long double, int *);
long double scalblnl(long double, long);
long double scalbnl(long double, int);
long double tgammal(long double);
#ifdef __cplusplus
}
#endif

#endif
