# The compiler and linker flags of the program's own code, each checked
# against this compiler and linker here, and nowhere else:
#   localip_warnings(TARGET)      the warnings of every target of ours;
#   localip_program_code(TARGET)  the program's code: the warnings, no C++
#                                 exceptions, and the targets below;
#   localip_hardened(TARGET)      the hardening, as Debian builds its own
#                                 packages, where LOCALIP_HARDEN is ON and
#                                 the builder's own flags do not decide:
#                                 the interface target localip_hardening,
#                                 and position-independent code unless
#                                 TARGET chose;
#   localip_link                  an interface target: the program's link.
# Sets hardening_taken and hardening_not_taken, the lists that the
# configure step prints and the test build.hardening checks.

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# MSVC's cl and clang-cl (CMake's MSVC) take cl's options, in which
# clang-cl's -Wall would be every warning there is: /W4 for them.
function(localip_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${LOCALIP_WERROR}>:/WX>)
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic
                           $<$<BOOL:${LOCALIP_WERROR}>:-Werror>)
  endif()
endfunction()

# Hardening: position-independent code, stack protection, fortified C
# library calls, read-only relocations bound at start. Each flag only where
# this compiler and linker take it, and the configure step says which it
# took. Windows programs keep the protections of their own format,
# address-space layout randomisation and data execution prevention, which
# the MinGW linker sets: its stack protector would bring in a library that
# imports ADVAPI32.dll for its random canary.
add_library(localip_hardening INTERFACE)
set(LOCALIP_PIE OFF)
set(hardening_taken)
set(hardening_not_taken)
# The builder's own flags, which this build's hardening never overrides:
# the compiler's (CMAKE_CXX_FLAGS, from CXXFLAGS at the first configure,
# with the build type's) and the linker's (CMAKE_EXE_LINKER_FLAGS, from
# LDFLAGS), each with a space either side. A distribution's flags decide
# each protection they name, on or off; the project adds its own flag
# for a protection only where no flag given decides it.
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
set(given_flags " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}} ${CMAKE_EXE_LINKER_FLAGS} ")
string(APPEND given_flags "${CMAKE_EXE_LINKER_FLAGS_${build_type}} ")
string(REGEX REPLACE "[ \t\n]+" " " given_flags "${given_flags}")
# What decides each protection, as a regular expression over the flags:
# the flag itself or its opposite, and for PIE and BIND_NOW the compiler
# settings files that dpkg (pie-compile.specs, no-pie-link.specs, ...)
# and Fedora (redhat-hardened-cc1 and -ld) give for them.
set(decides_PIE " -f(no-)?(pie|PIE) | -(no-|static-)?pie | -static |[^ ]*pie-(compile|link)\\.specs")
string(APPEND decides_PIE "|[^ ]*redhat-hardened-(cc1|ld)")
set(decides_-fstack-protector-strong " -f(no-)?stack-protector[^ ]*")
set(decides_-fstack-clash-protection " -f(no-)?stack-clash-protection ")
set(decides_-fcf-protection " -fcf-protection[^ ]*")
set(decides_-Wl,-z,relro "[^ ]*-z[, ]?(no)?relro[^ ]*")
set(decides_-Wl,-z,now "[^ ]*-z[, ]?(now|lazy)[^ ]*|[^ ]*redhat-hardened-ld")
set(decides_fortification "_FORTIFY_SOURCE")
# localip_given(PROTECTION VARIABLE): VARIABLE is the builder's flag that
# decides PROTECTION, or empty when none does.
function(localip_given protection variable)
  string(REGEX MATCH "${decides_${protection}}" given "${given_flags}")
  string(STRIP "${given}" given)
  set(${variable} "${given}" PARENT_SCOPE)
endfunction()

# The optimisation level of each build type in use, as the compiler takes
# it: the last -O of the flags, none being -O0. Fortification needs the
# optimiser; at -O0 the C library would only warn that it cannot.
set(optimised_configurations)
set(unoptimised_configurations)
set(configurations ${CMAKE_CONFIGURATION_TYPES})
if(NOT configurations)
  set(configurations "${CMAKE_BUILD_TYPE}")
endif()
foreach(configuration IN LISTS configurations)
  string(TOUPPER "${configuration}" upper)
  string(REGEX MATCHALL "(^| )-O[^ ]*" levels " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${upper}}")
  list(POP_BACK levels level)
  string(STRIP "${level}" level)
  if(level STREQUAL "" OR level STREQUAL "-O0")
    list(APPEND unoptimised_configurations "${configuration}")
  else()
    list(APPEND optimised_configurations "${configuration}")
  endif()
endforeach()

# localip_harden(FLAG [COMPILER]): gives FLAG to the linker, and with
# COMPILER to the compiler too, where both take it and the builder's flags
# do not decide it; notes whether it did.
macro(localip_harden flag)
  localip_given(${flag} given)
  if(given)
    list(APPEND hardening_not_taken "${flag} (the builder's flags give ${given})")
  else()
    localip_harden_flag(${flag} ${ARGN})
  endif()
endmacro()
macro(localip_harden_flag flag)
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
      target_compile_options(localip_hardening INTERFACE ${flag})
    endif()
    target_link_options(localip_hardening INTERFACE ${flag})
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
  # A static musl program's position independence is a static PIE: the
  # link rule of its toolchain gives -static-pie, beside which clang would
  # leave CMake's -pie unused.
  if(LOCALIP_C_LIBRARY STREQUAL "musl")
    set(CMAKE_CXX_LINK_OPTIONS_PIE -static-pie)
  endif()
  include(CheckPIESupported)
  check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
  localip_given(PIE given)
  if(given)
    list(APPEND hardening_not_taken "PIE (the builder's flags give ${given})")
  elseif(CMAKE_CXX_LINK_PIE_SUPPORTED)
    set(LOCALIP_PIE ON)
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
  # Fortification that the builder's flags give or take away (CXXFLAGS,
  # with Debian's CPPFLAGS folded in, or CMAKE_CXX_FLAGS) stands. It
  # needs the optimiser, and its checks would hide what the sanitizers
  # find.
  localip_given(fortification given)
  if(LOCALIP_C_LIBRARY STREQUAL "musl")
    # musl has no checked variants of its functions for it to call.
    list(APPEND hardening_not_taken "-D_FORTIFY_SOURCE=2 (musl has no fortified functions)")
  elseif(given)
    list(APPEND hardening_taken "_FORTIFY_SOURCE as the compiler flags give it")
  elseif(LOCALIP_SANITIZE)
    list(APPEND hardening_not_taken "-D_FORTIFY_SOURCE=2 (sanitizers)")
  elseif(NOT optimised_configurations)
    list(APPEND hardening_not_taken "-D_FORTIFY_SOURCE=2 (no optimisation: -O0)")
  else()
    if(unoptimised_configurations)
      list(JOIN optimised_configurations "," names)
      set(optimised $<CONFIG:${names}>)
    else()
      set(optimised 1)
    endif()
    target_compile_options(localip_hardening INTERFACE $<${optimised}:-U_FORTIFY_SOURCE>
                           $<${optimised}:-D_FORTIFY_SOURCE=2>)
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

function(localip_hardened target)
  target_link_libraries(${target} PRIVATE localip_hardening)
  get_target_property(chosen ${target} POSITION_INDEPENDENT_CODE)
  if(LOCALIP_PIE AND NOT chosen MATCHES "^(ON|OFF)$")
    set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE ON)
  endif()
endfunction()

# The program's link: no shared library that it does not use (the C++
# run-time that the compiler driver names is left out, as nothing of it is
# called), a GNU build ID by which its debug file is found, and none of
# the code that it never calls, for fewer pages to map at start. On
# Windows it runs with no DLL of the compiler's beside it. MSVC's linker
# takes none of the GNU options (and only warns of them): its own for the
# unused code, and the C library as a DLL, which CMake's default is.
add_library(localip_link INTERFACE)
if(MSVC)
  target_compile_options(localip_link INTERFACE /Gy /Gw)
  target_link_options(localip_link INTERFACE /OPT:REF /OPT:ICF)
else()
  check_linker_flag(CXX -Wl,--as-needed LOCALIP_LINKER_AS_NEEDED)
  check_linker_flag(CXX -Wl,--gc-sections LOCALIP_LINKER_GC_SECTIONS)
  check_linker_flag(CXX -Wl,--build-id LOCALIP_LINKER_BUILD_ID)
endif()
if(MINGW)
  target_link_options(localip_link INTERFACE -static)
endif()
if(LOCALIP_LINKER_AS_NEEDED)
  target_link_options(localip_link INTERFACE -Wl,--as-needed)
endif()
if(LOCALIP_LINKER_BUILD_ID)
  target_link_options(localip_link INTERFACE -Wl,--build-id)
endif()
if(LOCALIP_LINKER_GC_SECTIONS)
  target_compile_options(localip_link INTERFACE -ffunction-sections -fdata-sections)
  target_link_options(localip_link INTERFACE -Wl,--gc-sections)
endif()

# The program's own code: a failure ends the run where it happens, so it
# has no use for C++ exceptions or run-time type information, and without
# them it needs nothing of the C++ run-time when it runs. No call becomes
# a jump: the failure report names the call to the routine that writes or
# reads a line by where that call returns to, which a jump in its place
# would make its caller's; cl has no switch for that, and its
# __declspec(noinline) routines are called, not jumped to, where the
# caller does more after the call, as every caller of them here does.
# Calls into the C library go straight through its table of addresses,
# bound at start, with no stub between.
if(NOT MSVC)
  set(CMAKE_REQUIRED_FLAGS)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(CMAKE_REQUIRED_FLAGS -Werror=unused-command-line-argument)
  endif()
  check_cxx_compiler_flag(-fno-optimize-sibling-calls LOCALIP_NO_SIBLING_CALLS)
  set(CMAKE_REQUIRED_FLAGS)
endif()
function(localip_program_code target)
  localip_warnings(${target})
  if(MSVC)
    # No run-time type information, and no C++ exceptions, in place of
    # CMake's /GR /EHsc: with them, each noexcept routine that calls one
    # not marked so would bring in the C++ run-time's terminate routine
    # (from vcruntime), for an exception that never comes.
    target_compile_options(${target} PRIVATE /GR- /EHs-c-)
    target_compile_definitions(${target} PRIVATE _HAS_EXCEPTIONS=0)
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti
                           $<$<BOOL:${LOCALIP_NO_SIBLING_CALLS}>:-fno-optimize-sibling-calls>
                           $<$<NOT:$<BOOL:${WIN32}>>:-fno-plt>)
  endif()
  target_link_libraries(${target} PRIVATE localip_link)
  localip_hardened(${target})
endfunction()
