# This build's hardening, as its configure step said it (TAKEN and
# NOT_TAKEN, lists with | between the items): every flag was taken but
# those left out by choice (a reason in brackets: an unoptimised build,
# the sanitizers, the builder's own flags) and control-flow protection
# off x86, which only x86 has;
# the compiler's flags are in every compile command of the program, and
# the linker's show in PROGRAM. With STATIC, PROGRAM is also static: no
# loader and no shared library.
#
# usage: cmake -DTAKEN=FLAGS -DNOT_TAKEN=FLAGS -DPROCESSOR=NAME [-DSTATIC=1]
#              -DCOMMANDS=compile_commands.json -DREADELF=READELF
#              -DPROGRAM=FILE -P hardening.cmake
cmake_minimum_required(VERSION 3.21)

string(REPLACE "|" ";" taken "${TAKEN}")
string(REPLACE "|" ";" not_taken "${NOT_TAKEN}")
foreach(flag IN LISTS not_taken)
  if(NOT flag MATCHES "\\(.*\\)$"
     AND NOT (flag STREQUAL "-fcf-protection" AND NOT PROCESSOR MATCHES "x86|AMD64|i.86"))
    message(SEND_ERROR "the build did not take ${flag}")
  endif()
endforeach()

# The compile commands of the program's own objects: those of the
# program, its console layer and its sockets layer.
file(READ ${COMMANDS} commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(program_commands)
foreach(index RANGE ${last})
  string(JSON command GET "${commands}" ${index} command)
  if(command MATCHES " -o CMakeFiles/localip(_console|_sockets)?\\.dir/")
    list(APPEND program_commands "${command}")
  endif()
endforeach()
if(NOT program_commands)
  message(FATAL_ERROR "no compile command of the program in ${COMMANDS}")
endif()

execute_process(COMMAND ${READELF} -h -l -d -W ${PROGRAM} OUTPUT_VARIABLE elf
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf cannot read ${PROGRAM}")
endif()

foreach(flag IN LISTS taken)
  if(flag STREQUAL "PIE")
    set(shown "Type: +DYN")
  elseif(flag STREQUAL "-Wl,-z,relro")
    set(shown "GNU_RELRO")
  elseif(flag STREQUAL "-Wl,-z,now")
    set(shown "BIND_NOW|FLAGS[^\n]* NOW")
  elseif(flag MATCHES "^-")
    foreach(command IN LISTS program_commands)
      string(FIND "${command}" " ${flag} " at)
      if(at EQUAL -1)
        message(SEND_ERROR "${flag} is missing from: ${command}")
      endif()
    endforeach()
    continue()
  else()
    # The packager's own fortification, which build.packager_flags.CASE checks.
    continue()
  endif()
  if(NOT elf MATCHES "${shown}")
    message(SEND_ERROR "${PROGRAM} does not show ${flag} (${shown})")
  endif()
endforeach()
if(STATIC AND elf MATCHES "INTERP|\\(NEEDED\\)")
  message(SEND_ERROR "${PROGRAM} is not static: it names a loader or a shared library")
endif()
list(JOIN taken ", " shown)
list(LENGTH program_commands compiled)
message(STATUS "hardening flags taken, each in the program (${compiled} compile commands): ${shown}")
