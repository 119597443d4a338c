# Two ways in: `make run` builds and runs the program, `make test` builds it
# and runs every test, on every leg this machine has the tools for (see
# tools/run-tests). Both drive CMake through the presets of
# CMakePresets.json: the program alone (preset run, in build-run/), the
# native build with its tests (preset native, in build/ or BUILD);
# `make bench` measures the GCC and clang builds of the program alone
# (presets bench-gcc and bench-clang). make test, make bench and make dist
# first install, as root on Debian or Ubuntu, what they need (tools/setup,
# tools/packages.txt).

BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test bench dist clean

all: build

build:
	cmake --preset native -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) --parallel $(JOBS)

run:
	cmake --preset run $(CMAKE_FLAGS)
	cmake --build --preset run --parallel $(JOBS)
	./build-run/localip

test:
	BUILD=$(BUILD) CMAKE_FLAGS="$(CMAKE_FLAGS)" tools/run-tests

bench:
	tools/setup legs native bench
	cmake --preset bench-gcc $(CMAKE_FLAGS)
	cmake --build --preset bench-gcc --parallel $(JOBS)
	cmake --preset bench-clang $(CMAKE_FLAGS)
	cmake --build --preset bench-clang --parallel $(JOBS)
	bench/run.py build-bench-gcc "localip, GCC=build-bench-gcc/localip" "localip, clang=build-bench-clang/localip"

dist:
	tools/setup dist
	tools/dist

# What the builds leave in the source folder: every CMake build folder
# among build/, build-*/ and BUILD (the presets', and the packagers'
# example's build-package/), with the example's staging/ and the release
# files in dist/; only inside the source folder, each named as it goes
# (tools/clean).
clean:
	tools/clean '$(subst ','\'',$(BUILD))'
