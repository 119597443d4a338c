# Big-endian Linux on s390x, cross-built with Debian's GCC; the programs run
# under qemu-user with the target's C library.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(LOCALIP_CROSS_TRIPLET s390x-linux-gnu)
set(LOCALIP_CROSS_QEMU qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
