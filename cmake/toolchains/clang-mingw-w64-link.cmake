# The link rules of clang for MinGW-w64 (clang-mingw-w64-i686.cmake),
# after CMake's own for MinGW: lld, GCC's folder of the POSIX thread
# model for its crtbegin.o and libraries, and winpthreads, which its
# libstdc++ calls; each rule once, as CMake reads this file again for
# each language it enables.
foreach(lang C CXX)
  foreach(rule LINK_EXECUTABLE CREATE_SHARED_LIBRARY CREATE_SHARED_MODULE)
    if(DEFINED CMAKE_${lang}_${rule} AND NOT localip_${lang}_${rule})
      set(localip_${lang}_${rule} ON)
      string(REPLACE "<CMAKE_${lang}_COMPILER>"
                     "<CMAKE_${lang}_COMPILER> -fuse-ld=lld -B${LOCALIP_MINGW_GCC} -L${LOCALIP_MINGW_GCC}"
                     CMAKE_${lang}_${rule} "${CMAKE_${lang}_${rule}} -lpthread")
    endif()
  endforeach()
endforeach()
