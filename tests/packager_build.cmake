# A distribution's build of the program, as its packaging tools make one:
# its own compiler flags with a fortification level of its own, and the
# build type None that adds no flags of CMake's. Checks that the
# packager's level is the last word on fortification in every compile
# command of the program, and that the program then needs the C library
# alone: no C++ run-time library, shared or otherwise; and that PROGRAM,
# this build's own, needs the C library alone too.
#
# usage: cmake -DSOURCE=DIR -DWORK=DIR -DCXX=COMPILER -DCXX_FLAGS=FLAGS
#              -DREADELF=READELF -DPROGRAM=FILE -P packager_build.cmake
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
check_needs_c_library_alone(${PROGRAM})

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
      -DCMAKE_CXX_COMPILER=${CXX})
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

# The program of the first case, built: it needs the C library alone.
set(build ${WORK}/CXXFLAGS)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target localip
                RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(failed)
  message(FATAL_ERROR "building ${build} failed:\n${output}")
endif()
check_needs_c_library_alone(${build}/localip)
