# One static program for 64-bit Arm Linux with musl (see linux-musl.cmake);
# it runs under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(LOCALIP_MUSL_TRIPLET aarch64-linux-musl)
set(LOCALIP_MUSL_TARGET aarch64-linux-musl)
set(LOCALIP_MUSL_GNU aarch64-linux-gnu)
set(LOCALIP_MUSL_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-musl.cmake)
