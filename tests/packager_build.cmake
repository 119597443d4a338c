# Builds of the program with a builder's own flags, as the distributions'
# packaging tools make them: the build type None, which adds no flags of
# CMake's, and the builder's compiler and linker flags, whose choices
# stand. CASE is one of
#   debian           dpkg-buildflags' flags, with debian/rules' hardening=+all
#                    (CPPFLAGS put into CXXFLAGS as debhelper does); where
#                    dpkg-buildflags is not installed, what Debian 12's gives
#   debian_noopt     the same under DEB_BUILD_OPTIONS=noopt: -O0, and no
#                    fortification, which dpkg leaves out there
#   debian_nopie     the same with hardening=+all,-pie: dpkg's compiler
#                    settings files that turn PIE off
#   fedora           Fedora's, from packaging/fedora/redhat/macros (the
#                    recipe's own copy, read by rpm), as %set_build_flags
#                    exports them for %cmake
#   arch             Arch Linux's, from packaging/arch/makepkg.conf (the
#                    recipe's own copy), with its lto and debug options
#   cmake_cxx_flags  flags given in CMAKE_CXX_FLAGS, not in the environment
#   unhardened       flags that turn each protection off
# For each, every protection shows in the program as the flags ask for it:
# position independence, BIND_NOW, RELRO and the stack protector's
# __stack_chk_fail (all of them, but those the flags turn off); the
# builder's choice of the compiler's protections
# (stack protector, stack clash and control-flow protection) is the last
# word in every compile command of the program, as is the builder's
# fortification level (with none at -O0, and no warning of the
# compiler's); and the program needs the C library alone: no C++
# run-time library, shared or otherwise. PROGRAM, this build's own, needs
# the C library alone too. A case that cannot run here prints a line
# "-- skipped: REASON".
#
# usage: cmake -DCASE=NAME -DSOURCE=DIR -DWORK=DIR -DCXX=COMPILER
#              -DCXX_ID=CMAKE_CXX_COMPILER_ID -DCXX_FLAGS=FLAGS -DPROCESSOR=NAME -DREADELF=READELF
#              -DPROGRAM=FILE -P packager_build.cmake
cmake_minimum_required(VERSION 3.21)

# check_needs_c_library_alone(FILE): FILE's dynamic section names the C
# library as the one library it needs.
function(check_needs_c_library_alone file)
  execute_process(COMMAND ${READELF} -d ${file} OUTPUT_VARIABLE dynamic
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "readelf -d ${file} failed")
  endif()
  string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" entries "${dynamic}")
  set(needed)
  foreach(entry IN LISTS entries)
    string(REGEX REPLACE ".*\\[(.*)\\]" "\\1" library "${entry}")
    list(APPEND needed ${library})
  endforeach()
  if(NOT needed STREQUAL "libc.so.6")
    message(FATAL_ERROR "${file} needs ${needed}, not the C library alone")
  endif()
  message(STATUS "${file} needs ${needed}")
endfunction()

# check_fortification(BUILD_DIR LEVEL_FLAG): every compile command of the
# program's own sources holds LEVEL_FLAG, and no other mention of
# _FORTIFY_SOURCE after it; with LEVEL_FLAG NONE, no mention at all.
function(check_fortification build flag)
  file(READ ${build}/compile_commands.json commands)
  string(JSON count LENGTH "${commands}")
  math(EXPR last "${count} - 1")
  set(checked 0)
  foreach(index RANGE ${last})
    string(JSON file GET "${commands}" ${index} file)
    if(NOT file MATCHES "/src/[^/]*\\.cpp$")
      continue()
    endif()
    string(JSON command GET "${commands}" ${index} command)
    math(EXPR checked "${checked} + 1")
    if(flag STREQUAL "NONE")
      if(command MATCHES "_FORTIFY_SOURCE")
        message(FATAL_ERROR "the build fortifies an unoptimised build: ${command}")
      endif()
      continue()
    endif()
    string(FIND "${command}" "${flag}" at REVERSE)
    if(at EQUAL -1)
      message(FATAL_ERROR "${flag} is missing from: ${command}")
    endif()
    string(LENGTH "${flag}" length)
    math(EXPR after "${at} + ${length}")
    string(SUBSTRING "${command}" ${after} -1 rest)
    if(rest MATCHES "_FORTIFY_SOURCE")
      message(FATAL_ERROR "the build overrides ${flag}: ${command}")
    endif()
  endforeach()
  if(checked EQUAL 0)
    message(FATAL_ERROR "no compile command of the program in ${build}")
  endif()
  message(STATUS "fortification ${flag} stands in the ${checked} compile commands of the program")
endfunction()

# check_last_word(BUILD_DIR FLAGS): in every compile command of the
# program's own sources, the last flag that decides a protection of the
# compiler's (stack protector, stack clash protection, control-flow
# protection) is the last of FLAGS that decides it, where FLAGS has one.
function(check_last_word build flags)
  file(READ ${build}/compile_commands.json commands)
  string(JSON count LENGTH "${commands}")
  math(EXPR last "${count} - 1")
  foreach(decides "-f(no-)?stack-protector[^ ]*" "-f(no-)?stack-clash-protection"
                  "-fcf-protection[^ ]*")
    string(REGEX MATCHALL " ${decides}" all_given " ${flags} ")
    if(NOT all_given)
      continue()
    endif()
    list(POP_BACK all_given given)
    foreach(index RANGE ${last})
      string(JSON file GET "${commands}" ${index} file)
      if(file MATCHES "/src/[^/]*\\.cpp$")
        string(JSON command GET "${commands}" ${index} command)
        string(REGEX MATCHALL " ${decides}" all_used " ${command} ")
        list(POP_BACK all_used used)
        if(NOT used STREQUAL given)
          message(SEND_ERROR "the build overrides the builder's${given} with${used}: ${command}")
        endif()
      endif()
    endforeach()
    message(STATUS "the builder's${given} stands")
  endforeach()
endfunction()

# check_protections(FILE OFF...): each protection shows in FILE but those
# named after it, which are absent from it.
function(check_protections file)
  execute_process(COMMAND ${READELF} -h -l -d -n -W --dyn-syms ${file} OUTPUT_VARIABLE elf
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "readelf cannot read ${file}")
  endif()
  set(shown_PIE "Type: +DYN")
  set(shown_BIND_NOW "BIND_NOW|FLAGS[^\n]* NOW")
  set(shown_RELRO "GNU_RELRO")
  set(shown_stack_protector "__stack_chk_fail")
  set(protections PIE BIND_NOW RELRO stack_protector)
  foreach(protection IN LISTS protections)
    set(expected ON)
    if(protection IN_LIST ARGN)
      set(expected OFF)
    endif()
    if(elf MATCHES "${shown_${protection}}")
      set(has ON)
    else()
      set(has OFF)
    endif()
    if(NOT has STREQUAL expected)
      message(SEND_ERROR "${file}: ${protection} is ${has}, the flags ask for ${expected} "
                         "(${shown_${protection}})")
    endif()
    message(STATUS "${file}: ${protection} ${has}")
  endforeach()
endfunction()

# configure(BUILD ARGUMENT...): configures SOURCE in BUILD, a folder of
# its own, as a package build does: without the tests, which then need
# none of their tools and define no test.
function(configure build)
  file(REMOVE_RECURSE ${build})
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${build} -DCMAKE_BUILD_TYPE=None
                          -DBUILD_TESTING=OFF -DCMAKE_CXX_COMPILER=${CXX} ${ARGN}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    message(FATAL_ERROR "configuring ${build} with CXXFLAGS=$ENV{CXXFLAGS} "
                        "LDFLAGS=$ENV{LDFLAGS} ${ARGN} failed:\n${output}")
  endif()
  string(REGEX MATCHALL "-- Hardening flags[^\n]*" said "${output}")
  string(REPLACE ";" "\n" said "${said}")
  message(STATUS "${build}:\n${said}")
  # Without the tests: neither GoogleTest nor Python looked for, no test.
  file(STRINGS ${build}/CMakeCache.txt looked_for REGEX "^(GTest|Python3?)_")
  if(looked_for OR EXISTS ${build}/CTestTestfile.cmake)
    message(FATAL_ERROR "-DBUILD_TESTING=OFF still looks for the tests' tools or "
                        "defines tests in ${build}: ${looked_for}")
  endif()
endfunction()

# This build's own program.
check_needs_c_library_alone(${PROGRAM})

# skip(REASON): this case cannot run here.
macro(skip reason)
  message(STATUS "skipped: ${reason}")
  return()
endmacro()

# Each case's flags: CXXFLAGS and LDFLAGS, or ARGUMENTS to configure; the
# fortification (LEVEL) that must stand; the protections that the flags
# turn off (UNPROTECTED).
set(arguments)
set(unprotected)
if(CASE MATCHES "^debian")
  # debian/rules' own settings, noopt's, and without PIE.
  set(options "")
  set(maintainer hardening=+all)
  if(CASE STREQUAL "debian_noopt")
    set(options noopt)
  elseif(CASE STREQUAL "debian_nopie")
    if(NOT CXX_ID STREQUAL "GNU")
      skip("dpkg's compiler settings files are GCC's, which ${CXX_ID} does not read")
    endif()
    set(maintainer hardening=+all,-pie)
    set(unprotected PIE)
  endif()
  find_program(DPKG_BUILDFLAGS dpkg-buildflags)
  if(DPKG_BUILDFLAGS)
    foreach(variable CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_OPTIONS=${options}
                              DEB_BUILD_MAINT_OPTIONS=${maintainer}
                              ${DPKG_BUILDFLAGS} --get ${variable}
                      OUTPUT_VARIABLE ${variable} OUTPUT_STRIP_TRAILING_WHITESPACE
                      COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  elseif(CASE STREQUAL "debian_nopie")
    skip("dpkg-buildflags is not installed (Debian: dpkg-dev), whose compiler settings files turn PIE off")
  else()
    # Debian 12's dpkg-buildflags on amd64, with hardening=+all.
    set(CPPFLAGS "-Wdate-time -D_FORTIFY_SOURCE=2")
    set(CXXFLAGS "-g -O2 -ffile-prefix-map=${SOURCE}=. -fstack-protector-strong -Wformat "
                 "-Werror=format-security")
    string(CONCAT CXXFLAGS ${CXXFLAGS})
    set(LDFLAGS "-Wl,-z,relro -Wl,-z,now")
    if(CASE STREQUAL "debian_noopt")
      set(CPPFLAGS "-Wdate-time")
      string(REPLACE "-O2" "-O0" CXXFLAGS "${CXXFLAGS}")
    endif()
  endif()
  string(REGEX MATCH "-D_FORTIFY_SOURCE=[0-9]+" level "${CPPFLAGS}")
  if(CASE STREQUAL "debian_noopt")
    if(level)
      message(FATAL_ERROR "dpkg-buildflags fortifies under noopt: ${CPPFLAGS}")
    endif()
    set(level NONE)
  elseif(NOT level)
    set(level "-D_FORTIFY_SOURCE")  # no level of Debian's: the build's own stands
  endif()
  set(CXXFLAGS "${CXXFLAGS} ${CPPFLAGS}")
elseif(CASE STREQUAL "fedora")
  find_program(RPM rpm)
  if(NOT RPM)
    skip("rpm is not installed, which reads Fedora's flags from packaging/fedora/redhat/macros (Debian: apt-get install rpm)")
  endif()
  foreach(variable CXXFLAGS LDFLAGS)
    string(TOLOWER "%{build_${variable}}" macro)
    execute_process(COMMAND ${RPM} --load=${SOURCE}/packaging/fedora/redhat/macros
                            --define "_target_cpu ${PROCESSOR}" --eval "${macro}"
                    OUTPUT_VARIABLE ${variable} OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  string(REGEX MATCH "-Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=[0-9]+" level "${CXXFLAGS}")
elseif(CASE STREQUAL "arch")
  if(NOT PROCESSOR MATCHES "x86_64|AMD64")
    skip("Arch Linux's flags are for x86-64, not ${PROCESSOR}")
  endif()
  # makepkg's: its settings, then its lto and debug options' flags.
  execute_process(COMMAND bash -c [[. "$1" && printf '%s\n' \
                          "$CXXFLAGS $DEBUG_CXXFLAGS $LTOFLAGS" "$LDFLAGS $LTOFLAGS"]]
                          sh ${SOURCE}/packaging/arch/makepkg.conf
                  OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "\n" ";" flags "${flags}")
  list(GET flags 0 CXXFLAGS)
  list(GET flags 1 LDFLAGS)
  string(REGEX MATCH "-Wp,-D_FORTIFY_SOURCE=[0-9]+" level "${CXXFLAGS}")
elseif(CASE STREQUAL "cmake_cxx_flags")
  set(CXXFLAGS "")
  set(LDFLAGS "")
  set(level -Wp,-D_FORTIFY_SOURCE=3)
  set(arguments "-DCMAKE_CXX_FLAGS=${CXX_FLAGS} -g -O2 ${level}")
elseif(CASE STREQUAL "unhardened")
  set(CXXFLAGS "-O2 -fno-stack-protector -fcf-protection=none")
  set(LDFLAGS "-Wl,-z,lazy -Wl,-z,norelro -no-pie")
  set(level -D_FORTIFY_SOURCE=2)  # the build's own, which no flag here decides
  set(unprotected PIE BIND_NOW RELRO stack_protector)
else()
  message(FATAL_ERROR "no case ${CASE}")
endif()
if(NOT level)
  message(FATAL_ERROR "${CASE}: no fortification level in ${CXXFLAGS}")
endif()

set(build ${WORK}/${CASE})
if(CASE STREQUAL "cmake_cxx_flags")
  unset(ENV{CXXFLAGS})
  unset(ENV{LDFLAGS})
else()
  set(ENV{CXXFLAGS} "${CXX_FLAGS} ${CXXFLAGS}")
  set(ENV{LDFLAGS} "${LDFLAGS}")
  message(STATUS "${CASE}: CXXFLAGS=$ENV{CXXFLAGS} LDFLAGS=$ENV{LDFLAGS}")
endif()
configure(${build} ${arguments})
check_fortification(${build} ${level})
check_last_word(${build} "$ENV{CXXFLAGS} ${arguments}")
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target localip
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "building ${build} failed:\n${output}")
endif()
# At -O0 the C library warns of a fortification that it cannot give.
if(CASE STREQUAL "debian_noopt" AND output MATCHES "[Ww]arning")
  message(FATAL_ERROR "building ${build} warned:\n${output}")
endif()
check_protections(${build}/localip ${unprotected})
check_needs_c_library_alone(${build}/localip)
