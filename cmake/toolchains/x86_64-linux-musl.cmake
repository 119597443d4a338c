# One static program for x86-64 Linux with musl (see linux-musl.cmake).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(LOCALIP_MUSL_TRIPLET x86_64-linux-musl)
set(LOCALIP_MUSL_TARGET x86_64-linux-musl)
set(LOCALIP_MUSL_GNU x86_64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
