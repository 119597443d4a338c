# The common part of the cross builds for Linux with Debian's cross
# compilers (gcc-TRIPLET, whose C library is in /usr/TRIPLET): the toolchain
# file of each target sets LOCALIP_CROSS_TRIPLET, LOCALIP_CROSS_QEMU and
# CMAKE_SYSTEM_PROCESSOR, then includes this. The programs, the tests'
# among them, run under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${LOCALIP_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${LOCALIP_CROSS_TRIPLET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${LOCALIP_CROSS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The emulated program loads the cross C library only. With -L alone, the
# cross loader also searches the host's /etc/ld.so.cache and multiarch
# folders, and takes the target's multiarch C library from there when it
# is installed (libc6:arm64 and the like, which dpkg-shlibdeps needs for
# the packages): a loader and a C library of two different builds, with
# which fork() breaks in the child (a death test hung on arm64 and died by
# SIGSEGV on armhf). LD_LIBRARY_PATH, set for the emulated program alone
# (-E), is searched before them.
set(CMAKE_CROSSCOMPILING_EMULATOR ${LOCALIP_CROSS_QEMU} -L /usr/${LOCALIP_CROSS_TRIPLET}
    -E LD_LIBRARY_PATH=/usr/${LOCALIP_CROSS_TRIPLET}/lib)
