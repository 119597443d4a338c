# Read after CMake's own rules for clang (linux-musl.cmake names it): a
# position-independent program of the static musl builds is a static PIE,
# so CMake's -pie becomes -static-pie, which clang would otherwise warn
# it leaves unused beside the rule's own.
set(CMAKE_CXX_LINK_OPTIONS_PIE -static-pie)
