# 32-bit Arm Linux with hardware floating point (Debian's armhf: ARMv7 and
# later), cross-built with Debian's GCC; the programs run under qemu-user
# with the target's C library.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(LOCALIP_CROSS_TRIPLET arm-linux-gnueabihf)
set(LOCALIP_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
