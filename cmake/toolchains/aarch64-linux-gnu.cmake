# 64-bit Arm Linux (Debian's arm64), cross-built with Debian's GCC; the
# programs run under qemu-user with the target's C library.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(LOCALIP_CROSS_TRIPLET aarch64-linux-gnu)
set(LOCALIP_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
