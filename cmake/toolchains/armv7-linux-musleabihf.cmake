# One static program for 32-bit Arm Linux with musl, ARMv7 with hardware
# floating point, as Debian's armhf (see linux-musl.cmake); it runs under
# qemu-user.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(LOCALIP_MUSL_TRIPLET arm-linux-musleabihf)
set(LOCALIP_MUSL_TARGET armv7-linux-musleabihf)
set(LOCALIP_MUSL_GNU arm-linux-gnueabihf)
set(LOCALIP_MUSL_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
