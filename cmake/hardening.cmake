# The hardening flags of every target, as Debian builds its own packages;
# included by the top-level CMakeLists.txt before the targets, where
# LOCALIP_HARDEN is ON. Sets hardening_taken and hardening_not_taken, the
# lists that the configure step prints and the test build.hardening checks.

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# Hardening, as Debian builds its own packages: position-independent code,
# stack protection, fortified C library calls, read-only relocations bound
# at start. Each flag only where this compiler and linker take it, and the
# configure step says which it took. Windows programs keep the protections
# of their own format, address-space layout randomisation and data
# execution prevention, which the MinGW linker sets: its stack protector
# would bring in a library that imports ADVAPI32.dll for its random canary.
set(hardening_taken)
set(hardening_not_taken)
# localip_harden(FLAG [COMPILER]): gives FLAG to the linker, and with
# COMPILER to the compiler too, where both take it; notes whether it did.
macro(localip_harden flag)
  string(MAKE_C_IDENTIFIER "LOCALIP_LD${flag}" links)
  string(MAKE_C_IDENTIFIER "LOCALIP_CXX${flag}" compiles)
  if("${ARGN}" STREQUAL "COMPILER")
    # clang takes a flag that it has no use for on this target with only
    # a warning, as unused: that counts as not taken.
    set(CMAKE_REQUIRED_FLAGS)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      set(CMAKE_REQUIRED_FLAGS -Werror=unused-command-line-argument)
    endif()
    check_cxx_compiler_flag(${flag} ${compiles})
    set(CMAKE_REQUIRED_FLAGS)
  else()
    set(${compiles} ON)
  endif()
  if(${compiles})
    check_linker_flag(CXX ${flag} ${links})
  endif()
  if(${compiles} AND ${links})
    if("${ARGN}" STREQUAL "COMPILER")
      add_compile_options(${flag})
    endif()
    add_link_options(${flag})
    list(APPEND hardening_taken ${flag})
  elseif(flag STREQUAL "-fstack-clash-protection" AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"
         AND NOT CMAKE_SYSTEM_PROCESSOR MATCHES "x86|AMD64|i.86")
    list(APPEND hardening_not_taken
         "${flag} (clang ${CMAKE_CXX_COMPILER_VERSION} has none for ${CMAKE_SYSTEM_PROCESSOR})")
  else()
    list(APPEND hardening_not_taken ${flag})
  endif()
endmacro()
if(LOCALIP_HARDEN AND NOT WIN32 AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  include(CheckPIESupported)
  check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  if(CMAKE_CXX_LINK_PIE_SUPPORTED)
    list(APPEND hardening_taken PIE)
  else()
    list(APPEND hardening_not_taken PIE)
  endif()
  # Each of these is given to the linker too, which adds the library that
  # the protection needs where there is one: the compiler and the linker
  # must both take it.
  foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
    localip_harden(${flag} COMPILER)
  endforeach()
  # A level of fortification that the packager's own compiler flags set
  # (CXXFLAGS, with Debian's CPPFLAGS folded in, or CMAKE_CXX_FLAGS) stands.
  # Fortification needs the optimiser, and its checks would hide what the
  # sanitizers find.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
  string(FIND "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}" _FORTIFY_SOURCE given)
  if(LOCALIP_C_LIBRARY STREQUAL "musl")
    # musl has no checked variants of its functions for it to call.
    list(APPEND hardening_not_taken "-D_FORTIFY_SOURCE=2 (musl has no fortified functions)")
  elseif(NOT given EQUAL -1)
    list(APPEND hardening_taken "_FORTIFY_SOURCE as the compiler flags give it")
  elseif(LOCALIP_SANITIZE)
    list(APPEND hardening_not_taken "-D_FORTIFY_SOURCE=2 (sanitizers)")
  elseif(CMAKE_BUILD_TYPE STREQUAL "Debug")
    list(APPEND hardening_not_taken "-D_FORTIFY_SOURCE=2 (Debug build)")
  else()
    set(optimised $<NOT:$<CONFIG:Debug>>)
    add_compile_options($<${optimised}:-U_FORTIFY_SOURCE> $<${optimised}:-D_FORTIFY_SOURCE=2>)
    list(APPEND hardening_taken -D_FORTIFY_SOURCE=2)
  endif()
  foreach(flag -Wl,-z,relro -Wl,-z,now)
    localip_harden(${flag})
  endforeach()
  list(JOIN hardening_taken ", " taken)
  list(JOIN hardening_not_taken ", " not_taken)
  if(NOT not_taken)
    set(not_taken none)
  endif()
  message(STATUS "Hardening flags taken: ${taken}")
  message(STATUS "Hardening flags not taken: ${not_taken}")
elseif(NOT LOCALIP_HARDEN)
  message(STATUS "Hardening flags: none (LOCALIP_HARDEN is OFF)")
elseif(WIN32)
  message(STATUS "Hardening flags: none; the linker's address-space layout randomisation and data execution prevention")
else()
  message(STATUS "Hardening flags: none for the compiler ${CMAKE_CXX_COMPILER_ID}")
endif()
