# The common part of the static builds for Linux with musl, Debian's
# musl-dev for the target (headers in /usr/include/TRIPLET, library and
# start files in /usr/lib/TRIPLET): the toolchain file of each target sets
# LOCALIP_MUSL_TRIPLET, LOCALIP_MUSL_TARGET (clang's name of the target),
# LOCALIP_MUSL_GNU (the GNU triplet of the target's binutils and libgcc)
# and CMAKE_SYSTEM_PROCESSOR, and may set LOCALIP_MUSL_QEMU, then includes
# this.
#
# clang compiles, against libc++'s headers and musl's: libc++'s headers
# take any C library, where Debian's libstdc++ headers need glibc's. The
# program uses no C++ run-time, so none is linked. lld links, for every
# target, one static position-independent program: musl's self-relocating
# start file (rcrt1.o), its C library and the compiler's helper routines
# (libgcc, from the target's GCC), nothing of the build machine's. Its
# -static-pie stays static where GCC beside CMake's -pie would make a
# dynamic program with glibc's loader; cmake/program-flags.cmake gives
# -static-pie for CMake's -pie, too.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_CXX_COMPILER_TARGET ${LOCALIP_MUSL_TARGET})
# The C library whose answers the end-to-end tests expect, and whose
# functions the hardening can fortify (musl has no fortified ones).
set(LOCALIP_C_LIBRARY musl)

set(musl_include /usr/include/${LOCALIP_MUSL_TRIPLET})
set(musl_lib /usr/lib/${LOCALIP_MUSL_TRIPLET})
foreach(file ${musl_include}/stdio.h ${musl_lib}/libc.a ${musl_lib}/rcrt1.o)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "no ${file}: the static build needs musl for ${LOCALIP_MUSL_TRIPLET} "
                        "(Debian: apt-get install musl-dev, or musl-dev:ARCH for another "
                        "architecture's)")
  endif()
endforeach()
# libc++'s headers, in clang's own tree beside its resource folder.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-resource-dir
                OUTPUT_VARIABLE resource OUTPUT_STRIP_TRAILING_WHITESPACE)
get_filename_component(libcxx_include "${resource}/../../../include/c++/v1" ABSOLUTE)
if(NOT EXISTS ${libcxx_include}/string_view)
  message(FATAL_ERROR "no libc++ headers in ${libcxx_include} (Debian: apt-get install libc++-dev)")
endif()
# The compiler's helper routines for the target, from its GCC.
execute_process(COMMAND ${CMAKE_CXX_COMPILER} --target=${LOCALIP_MUSL_TARGET}
                        --gcc-toolchain=/usr -print-libgcc-file-name
                OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
if(NOT IS_ABSOLUTE "${libgcc}")
  execute_process(COMMAND ${LOCALIP_MUSL_GNU}-gcc -print-libgcc-file-name
                  OUTPUT_VARIABLE libgcc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT EXISTS "${libgcc}")
  message(FATAL_ERROR "no libgcc for ${LOCALIP_MUSL_GNU} (Debian: apt-get install "
                      "gcc-${LOCALIP_MUSL_GNU}, or gcc on the machine of the target)")
endif()

# The target's own binutils read its programs: addr2line looks up the
# places of the failure reports, objcopy splits the debug file off.
foreach(tool addr2line objcopy readelf strip)
  string(TOUPPER ${tool} name)
  find_program(CMAKE_${name} NAMES ${LOCALIP_MUSL_GNU}-${tool} ${tool})
endforeach()

# The debugging information is DWARF 4, which the older tools of the
# systems that the static programs serve read (valgrind 3.19 refuses
# clang's DWARF 5): -fdebug-default-version=4 makes -g give it, and adds
# none without -g. musl's start files carry DWARF 5 of their own build,
# of no use for a report: the program links copies of them without it,
# made here in the build folder.
set(musl_start ${CMAKE_BINARY_DIR}/musl-start)
file(MAKE_DIRECTORY ${musl_start})
foreach(start rcrt1.o crti.o crtn.o)
  execute_process(COMMAND ${CMAKE_OBJCOPY} --strip-debug ${musl_lib}/${start} ${musl_start}/${start}
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${CMAKE_OBJCOPY} cannot copy ${musl_lib}/${start} without its debugging "
                        "information")
  endif()
endforeach()

# The copies' paths as words of the link rule, which the build tool hands
# to the shell: quoted for it (CMake itself writes a '$' as the build tool
# reads it), so that a build folder at any path takes them.
foreach(start rcrt1 crti crtn)
  string(REPLACE "'" "'\\''" quoted "${musl_start}/${start}.o")
  set(${start}_word "'${quoted}'")
endforeach()

# The compile and link rules themselves carry what makes the program
# musl's, so that compiler and linker flags of a preset or a packager
# (CMAKE_CXX_FLAGS, CXXFLAGS, LDFLAGS) add to it and cannot drop it: only
# musl's headers, libc++'s and clang's own; musl's start files before the
# objects, its C library, libgcc and the closing start file after them.
set(CMAKE_CXX_COMPILE_OBJECT "<CMAKE_CXX_COMPILER> <DEFINES> <INCLUDES> <FLAGS> -nostdlibinc \
-isystem ${libcxx_include} -isystem ${musl_include} -fdebug-default-version=4 -o <OBJECT> \
-c <SOURCE>")
set(CMAKE_CXX_LINK_EXECUTABLE "<CMAKE_CXX_COMPILER> <FLAGS> <CMAKE_CXX_LINK_FLAGS> <LINK_FLAGS> \
-fuse-ld=lld -nostdlib -static-pie ${rcrt1_word} ${crti_word} <OBJECTS> \
-o <TARGET> <LINK_LIBRARIES> ${musl_lib}/libc.a ${libgcc} ${crtn_word}")

set(CMAKE_FIND_ROOT_PATH ${musl_lib})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# A program for another processor runs under qemu-user; static, it needs
# no folder of the target's libraries.
if(LOCALIP_MUSL_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${LOCALIP_MUSL_QEMU})
endif()
