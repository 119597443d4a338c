# Distributions' builds of the program, as their packaging tools make
# them: their own compiler and linker flags, with a fortification level of
# their own, and the build type None that adds no flags of CMake's.
# Debian's flags come from dpkg-buildflags where it is installed; Fedora's
# (redhat-rpm-config's optflags, without its compiler settings files, which
# only Fedora has) and Arch Linux's (makepkg.conf's, with LTO) are spelled
# out here; both turn on the C++ library's assertions and LTO. For each,
# checks that the packager's level is the last word on fortification in
# every compile command of the program, and that the program then needs
# the C library alone: no C++ run-time library, shared or otherwise; and
# that PROGRAM, this build's own, needs the C library alone too. One more
# configure gives the flags in CMAKE_CXX_FLAGS, with the level given to
# the preprocessor, and checks the level stands there as well.
#
# usage: cmake -DSOURCE=DIR -DWORK=DIR -DCXX=COMPILER -DCXX_FLAGS=FLAGS
#              -DPROCESSOR=NAME -DREADELF=READELF -DPROGRAM=FILE
#              -P packager_build.cmake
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
  # Without the tests: neither GoogleTest nor Python looked for, no test.
  file(STRINGS ${build}/CMakeCache.txt looked_for REGEX "^(GTest|Python3?)_")
  if(looked_for OR EXISTS ${build}/CTestTestfile.cmake)
    message(FATAL_ERROR "-DBUILD_TESTING=OFF still looks for the tests' tools or "
                        "defines tests in ${build}: ${looked_for}")
  endif()
endfunction()

# This build's own program.
check_needs_c_library_alone(${PROGRAM})

# The flags of each processor's kind of code that Fedora and Arch Linux
# give on it.
if(PROCESSOR MATCHES "x86_64|AMD64")
  set(machine "-m64 -march=x86-64 -mtune=generic -fcf-protection")
elseif(PROCESSOR MATCHES "aarch64|arm64")
  set(machine "-mbranch-protection=standard")
else()
  set(machine "")
endif()
set(pack_relocations "")
if(NOT PROCESSOR MATCHES "arm|ARM")
  set(pack_relocations "-Wl,-z,pack-relative-relocs")
endif()

# Debian's: dpkg-buildflags', with CPPFLAGS put into CXXFLAGS as debhelper
# does; where dpkg-buildflags is not installed, what Debian 12's gives.
find_program(DPKG_BUILDFLAGS dpkg-buildflags)
if(DPKG_BUILDFLAGS)
  foreach(variable CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${DPKG_BUILDFLAGS} --get ${variable} OUTPUT_VARIABLE ${variable}
                    OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
else()
  set(CPPFLAGS "-Wdate-time -D_FORTIFY_SOURCE=2")
  set(CXXFLAGS "-g -O2 -ffile-prefix-map=${SOURCE}=. -fstack-protector-strong -Wformat "
               "-Werror=format-security")
  string(CONCAT CXXFLAGS ${CXXFLAGS})
  set(LDFLAGS "-Wl,-z,relro")
endif()
string(REGEX MATCH "-D_FORTIFY_SOURCE=[0-9]+" debian_level "${CPPFLAGS}")
if(NOT debian_level)
  set(debian_level "-D_FORTIFY_SOURCE")  # no level of Debian's: the build's own stands
endif()
set(debian_cxxflags "${CXXFLAGS} ${CPPFLAGS}")
set(debian_ldflags "${LDFLAGS}")

# Fedora's, as %set_build_flags exports them for %cmake.
set(fedora_level "-Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3")
string(CONCAT fedora_cxxflags
       "-O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall "
       "-Werror=format-security ${fedora_level} -Wp,-D_GLIBCXX_ASSERTIONS "
       "-fstack-protector-strong ${machine} -fasynchronous-unwind-tables "
       "-fstack-clash-protection -fno-omit-frame-pointer")
set(fedora_ldflags "-Wl,-z,relro -Wl,--as-needed ${pack_relocations} -Wl,-z,now "
                   "-Wl,--build-id=sha1 -flto=auto -ffat-lto-objects")
string(CONCAT fedora_ldflags ${fedora_ldflags})

# Arch Linux's, as makepkg exports them with its lto option.
set(arch_level "-Wp,-D_FORTIFY_SOURCE=3")
string(CONCAT arch_cxxflags
       "${machine} -O2 -pipe -fno-plt -fexceptions ${arch_level} -Wformat "
       "-Werror=format-security -fstack-clash-protection -fno-omit-frame-pointer "
       "-Wp,-D_GLIBCXX_ASSERTIONS -g -flto=auto")
set(arch_ldflags "-Wl,-O1 -Wl,--sort-common -Wl,--as-needed -Wl,-z,relro -Wl,-z,now "
                 "${pack_relocations} -flto=auto")
string(CONCAT arch_ldflags ${arch_ldflags})

foreach(distribution debian fedora arch)
  set(build ${WORK}/${distribution})
  set(ENV{CXXFLAGS} "${CXX_FLAGS} ${${distribution}_cxxflags}")
  set(ENV{LDFLAGS} "${${distribution}_ldflags}")
  configure(${build})
  check_fortification(${build} ${${distribution}_level})
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${build} --target localip
                  RESULT_VARIABLE failed OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(failed)
    message(FATAL_ERROR "building ${build} failed:\n${output}")
  endif()
  message(STATUS "${distribution}: CXXFLAGS=$ENV{CXXFLAGS} LDFLAGS=$ENV{LDFLAGS}")
  check_needs_c_library_alone(${build}/localip)
endforeach()

# The flags given in the CMake variable, not in the environment.
unset(ENV{CXXFLAGS})
unset(ENV{LDFLAGS})
set(build ${WORK}/CMAKE_CXX_FLAGS)
configure(${build} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS} -g -O2 -Wp,-D_FORTIFY_SOURCE=3")
check_fortification(${build} -Wp,-D_FORTIFY_SOURCE=3)
