# 32-bit Windows with the MSVC toolchain's command line and ABI: clang-cl
# and lld-link, as a Visual Studio build with clang-cl compiles and links,
# against the Windows headers and import libraries that Debian has, Wine's
# (libwine-dev), with libc++'s headers for the C++ library's (the program
# uses its header-only parts: string_view, initializer_list); the programs
# run under Wine. What MSVC's own libraries would give and Wine's lack:
# - the unit tests, which need a C++ run-time built for MSVC's ABI
#   (GoogleTest's and the tests' own use of it): left out;
# - the stack cookie (/GS, cl's default), checked by code of MSVC's static
#   C library (__security_cookie): /GS-;
# - the stack probe of MSVC's static C library (_chkstk): a stand-in;
# - Wine's C library start-up code (mainCRTStartup) stands in for MSVC's;
# - the program's debug information is a PDB (/Z7, and /DEBUG for the
#   link, which change no code), which LLVM's addr2line reads, as the
#   tests that look up a report's address do.
# Two stand-in headers and the stack probe (wine-msvc/) fill gaps of
# Wine's headers and libraries for clang-cl and libc++; each says why it
# is there.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR X86)
set(LOCALIP_UNIT_TESTS OFF)

# LLVM's own folder holds clang-cl and its tools, which Debian puts on the
# PATH under versioned names only, if at all.
find_program(LOCALIP_LLVM_CONFIG NAMES llvm-config)
if(LOCALIP_LLVM_CONFIG)
  execute_process(COMMAND ${LOCALIP_LLVM_CONFIG} --bindir OUTPUT_VARIABLE llvm_bin
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
foreach(tool clang-cl lld-link llvm-lib llvm-rc llvm-mt llvm-addr2line)
  string(MAKE_C_IDENTIFIER ${tool} name)
  find_program(LOCALIP_${name} NAMES ${tool} HINTS ${llvm_bin} NO_CACHE)
endforeach()
set(CMAKE_C_COMPILER ${LOCALIP_clang_cl})
set(CMAKE_C_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_CXX_COMPILER ${LOCALIP_clang_cl})
set(CMAKE_CXX_COMPILER_TARGET i686-pc-windows-msvc)
set(CMAKE_LINKER ${LOCALIP_lld_link})
set(CMAKE_AR ${LOCALIP_llvm_lib})
set(CMAKE_RC_COMPILER ${LOCALIP_llvm_rc})
set(CMAKE_MT ${LOCALIP_llvm_mt})
set(CMAKE_ADDR2LINE ${LOCALIP_llvm_addr2line})

# The headers: libc++'s (threads and vcruntime's exception classes left
# out, as there are neither here, nor its request to link its library),
# first, before the compiler's own (which newer libc++ requires); then, as
# the system's, the stand-ins, and Wine's C library's and Windows'. (The
# stand-ins' folder, which may lie at any path, is in a list, which CMake
# quotes, and puts before the flags' folders; the flags name fixed paths
# alone.)
set(wine_headers /usr/include/wine/wine)
set(wine_libraries /usr/lib/i386-linux-gnu/wine/i386-windows)
foreach(lang C CXX)
  set(CMAKE_${lang}_STANDARD_INCLUDE_DIRECTORIES ${CMAKE_CURRENT_LIST_DIR}/wine-msvc)
endforeach()
set(headers "-I /usr/include/c++/v1 -imsvc ${wine_headers}/msvcrt -imsvc ${wine_headers}/windows")
set(libcxx_config "-D_LIBCPP_HAS_NO_THREADS -D_LIBCPP_NO_VCRUNTIME -D_LIBCPP_NO_AUTO_LINK")
set(CMAKE_C_FLAGS_INIT "/GS- /Z7 ${headers}")
set(CMAKE_CXX_FLAGS_INIT "/GS- /Z7 ${libcxx_config} ${headers}")
set(CMAKE_RC_FLAGS_INIT "-I ${wine_headers}/windows")

# Wine's import libraries, lib*.a, under the names that MSVC's linker
# looks for (kernel32.lib, msvcrt.lib, ...), as links in the build folder.
# Every configuration links msvcrt.dll, not the debug C library
# msvcrtd.dll, whose import library has no start-up code in Wine's.
# Wine's msvcrt.lib is compiled without safe exception handler tables, so
# the link does without them; its start-up code for wmain is not used.
set(wine_lib_links ${CMAKE_BINARY_DIR}/wine-libraries)
file(GLOB wine_archives ${wine_libraries}/lib*.a)
file(MAKE_DIRECTORY ${wine_lib_links})
foreach(archive IN LISTS wine_archives)
  get_filename_component(name ${archive} NAME_WE)
  string(REGEX REPLACE "^lib" "" name ${name})
  file(CREATE_LINK ${archive} ${wine_lib_links}/${name}.lib SYMBOLIC)
endforeach()
set(CMAKE_MSVC_RUNTIME_LIBRARY MultiThreadedDLL)
# The stack probe that MSVC's static C library has, from the stand-in
# (wine-msvc/chkstk.c), compiled here into the build folder.
set(chkstk ${CMAKE_BINARY_DIR}/wine-msvc-chkstk.obj)
execute_process(COMMAND ${LOCALIP_clang_cl} --target=i686-pc-windows-msvc /nologo /c /O2 /W4 /Zl
                        /Fo${chkstk} -- ${CMAKE_CURRENT_LIST_DIR}/wine-msvc/chkstk.c
                RESULT_VARIABLE chkstk_failed)
if(chkstk_failed)
  message(FATAL_ERROR "clang-cl could not compile the stack probe's stand-in")
endif()
# (The build folder, which may lie at any path, as one word of the POSIX
# shell that runs the link: in single quotes, each one in it escaped.)
string(REPLACE "'" "'\\''" quoted_links "${wine_lib_links}")
string(REPLACE "'" "'\\''" quoted_chkstk "${chkstk}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "/DEBUG '/LIBPATH:${quoted_links}' '${quoted_chkstk}' /SAFESEH:NO")
string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " /NODEFAULTLIB:oldnames /ENTRY:mainCRTStartup")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../../tools/lib/wine-run)
