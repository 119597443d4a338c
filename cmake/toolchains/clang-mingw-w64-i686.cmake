# 32-bit Windows, cross-built with clang for MinGW-w64 and its linker
# lld, as llvm-mingw builds, against Debian's MinGW-w64 headers and
# libraries and GCC's C++ library for them (its POSIX thread model, as the
# GCC build's); the programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(triple i686-w64-mingw32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_C_COMPILER_TARGET ${triple})
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${triple})
set(CMAKE_RC_COMPILER ${triple}-windres)
# The MinGW-w64 headers and libraries only, not the build machine's
# /usr/include, which clang would search without a root of the target's.
set(CMAKE_SYSROOT /usr/${triple})
# clang looks for GCC's files by its version alone, and Debian keeps
# those of the POSIX thread model in a folder of its own, 12-posix: its
# C++ headers, and its crtbegin.o (-B), without which every C++ throw,
# GoogleTest's among them, aborts. libstdc++ of that model uses
# winpthreads, which the GCC driver links by itself. They are given where
# the compiler and linker flags of a preset or a user do not replace
# them: the standard include folders, and the link rules, with lld
# (clang-mingw-w64-link.cmake, after CMake's own rules for MinGW).
file(GLOB gcc_folders /usr/lib/gcc/${triple}/*-posix)
list(SORT gcc_folders COMPARE NATURAL ORDER DESCENDING)
list(GET gcc_folders 0 LOCALIP_MINGW_GCC)
set(cxx_headers ${LOCALIP_MINGW_GCC}/include/c++)
set(CMAKE_CXX_STANDARD_INCLUDE_DIRECTORIES ${cxx_headers} ${cxx_headers}/${triple}
    ${cxx_headers}/backward)
set(CMAKE_USER_MAKE_RULES_OVERRIDE ${CMAKE_CURRENT_LIST_DIR}/clang-mingw-w64-link.cmake)
set(CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# MinGW-w64's binutils, which the release's Windows build uses: objcopy
# makes the debug file (llvm-objcopy 14 makes one that MinGW-w64's
# addr2line cannot read), and addr2line looks up the failure reports'
# places, as the Windows README says.
foreach(tool addr2line objcopy strip)
  string(TOUPPER ${tool} name)
  find_program(CMAKE_${name} NAMES ${triple}-${tool})
endforeach()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../tools/lib/wine-run)
