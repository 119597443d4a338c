# A configure step whose compiler was not found (clang++ not installed,
# say) still writes the cache, with what it could set without a compiler:
# the flags of every build type empty, and no archive index tool. A cached
# value stands, so the next configure, with the compiler there, would build
# with none of the build type's flags (a Release build without -O3). In a
# folder where no compiler was ever found (it has no CMakeCXXCompiler.cmake)
# those entries are dropped before project() finds the compiler, which then
# gives them its own defaults, as in a folder that never failed. Flags
# given on the command line are not empty, and stay.
if(EXISTS ${CMAKE_BINARY_DIR}/CMakeCache.txt
   AND NOT EXISTS ${CMAKE_BINARY_DIR}/CMakeFiles/${CMAKE_VERSION}/CMakeCXXCompiler.cmake)
  get_property(entries GLOBAL PROPERTY CACHE_VARIABLES)
  foreach(entry IN LISTS entries)
    if(entry MATCHES "^CMAKE_(CXX|EXE_LINKER|SHARED_LINKER|MODULE_LINKER|STATIC_LINKER)_FLAGS(_[A-Z]+)?$"
       AND "$CACHE{${entry}}" STREQUAL "")
      unset(${entry} CACHE)
    elseif(entry MATCHES "^CMAKE_(RANLIB|EXECUTABLE_FORMAT)$")
      get_property(type CACHE ${entry} PROPERTY TYPE)
      if(type STREQUAL "INTERNAL")
        unset(${entry} CACHE)
      endif()
    endif()
  endforeach()
endif()
