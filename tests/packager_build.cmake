# A distribution's build of the program, as its packaging tools make one:
# its own compiler flags with a fortification level of its own, the build
# type None that adds no flags of CMake's, and the C++ run-time shared.
# Checks that the packager's level is the last word on fortification in
# every compile command of the program, and that the program then needs the
# shared C++ run-time; and that PROGRAM, this build's own, needs it exactly
# when STATIC_RUNTIME is OFF.
#
# usage: cmake -DSOURCE=DIR -DWORK=DIR -DCXX=COMPILER -DCXX_FLAGS=FLAGS
#              -DREADELF=READELF -DPROGRAM=FILE -DSTATIC_RUNTIME=ON|OFF
#              -P packager_build.cmake
cmake_minimum_required(VERSION 3.21)

# The shared C++ run-times the program may need: libstdc++, or libc++ or
# its ABI library alone (all that a program that uses nothing of libc++
# but exceptions keeps, linked as needed).
set(shared_runtime "NEEDED[^\n]*\\[lib(stdc\\+\\+|c\\+\\+|c\\+\\+abi)\\.so")

# shared_runtime_needed(FILE RESULT): whether FILE needs a shared C++
# run-time, from its dynamic section.
function(shared_runtime_needed file result)
  execute_process(COMMAND ${READELF} -d ${file} OUTPUT_VARIABLE dynamic
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "readelf -d ${file} failed")
  endif()
  if(dynamic MATCHES "${shared_runtime}")
    set(${result} ON PARENT_SCOPE)
  else()
    set(${result} OFF PARENT_SCOPE)
  endif()
endfunction()

# check_fortification(BUILD_DIR LEVEL_FLAG): every compile command of the
# program's own sources holds LEVEL_FLAG, and no other mention of
# _FORTIFY_SOURCE after it.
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
    math(EXPR checked "${checked} + 1")
  endforeach()
  if(checked EQUAL 0)
    message(FATAL_ERROR "no compile command of the program in ${build}")
  endif()
  message(STATUS "${flag} stands in the ${checked} compile commands of the program")
endfunction()

# This build's own program.
shared_runtime_needed(${PROGRAM} needed)
if(STATIC_RUNTIME AND needed)
  message(FATAL_ERROR "${PROGRAM} needs the shared C++ run-time, with LOCALIP_STATIC_RUNTIME ON")
elseif(NOT STATIC_RUNTIME AND NOT needed)
  message(FATAL_ERROR "${PROGRAM} needs no shared C++ run-time, with LOCALIP_STATIC_RUNTIME OFF")
endif()
message(STATUS "${PROGRAM}: shared C++ run-time needed: ${needed}")

# How packagers give their flags: (how, level flag). CXXFLAGS in the
# environment, as Debian's tools give them with CPPFLAGS folded in; or the
# CMake variable, with the level given to the preprocessor, as Fedora's do.
set(cases "CXXFLAGS|-D_FORTIFY_SOURCE=3" "CMAKE_CXX_FLAGS|-Wp,-D_FORTIFY_SOURCE=3")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 how)
  list(GET case 1 flag)
  set(build ${WORK}/${how})
  file(REMOVE_RECURSE ${build})
  set(flags "${CXX_FLAGS} -g -O2 ${flag}")
  set(arguments -S ${SOURCE} -B ${build} -DCMAKE_BUILD_TYPE=None -DLOCALIP_TESTS=OFF
      -DLOCALIP_STATIC_RUNTIME=OFF -DCMAKE_CXX_COMPILER=${CXX})
  if(how STREQUAL "CXXFLAGS")
    set(ENV{CXXFLAGS} "${flags}")
  else()
    unset(ENV{CXXFLAGS})
    list(APPEND arguments "-DCMAKE_CXX_FLAGS=${flags}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} ${arguments} RESULT_VARIABLE failed
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    message(FATAL_ERROR "configuring with ${how}=${flags} failed:\n${output}")
  endif()
  check_fortification(${build} ${flag})
endforeach()

# The program of the first case, built: it needs the shared run-time.
set(build ${WORK}/CXXFLAGS)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target localip
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "building ${build} failed:\n${output}")
endif()
shared_runtime_needed(${build}/localip needed)
if(NOT needed)
  message(FATAL_ERROR "with LOCALIP_STATIC_RUNTIME=OFF the program needs no shared C++ run-time")
endif()
message(STATUS "with LOCALIP_STATIC_RUNTIME=OFF the program needs the shared C++ run-time")
