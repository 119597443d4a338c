# Two ways in: `make run` builds and runs the program, `make test` builds it
# and runs every test, on every leg this machine has the tools for (see
# tools/run-tests). Both drive CMake through the presets of
# CMakePresets.json: the program alone (preset run, in build-run/), the
# native build with its tests (preset native, in build/ or BUILD);
# `make bench` measures the GCC and clang builds of the program alone
# (presets bench-gcc and bench-clang) and the static musl program (preset
# bench-musl). make test, make bench and make dist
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
	cmake --preset bench-musl $(CMAKE_FLAGS)
	cmake --build --preset bench-musl --parallel $(JOBS)
	bench/run.py build-bench-gcc "localip, GCC=build-bench-gcc/localip" "localip, clang=build-bench-clang/localip" \
	    "localip, static musl=build-bench-musl/localip"

dist:
	tools/setup dist
	tools/dist

# What the builds leave in the source folder: every preset's build folder
# (build/ or build-*/, and BUILD), the packagers' example's build-package/
# and staging/, and the release files in dist/. Each one there is named as
# it goes.
clean:
	@for folder in $(BUILD) build build-*/ staging dist; do \
	    if [ -e "$$folder" ]; then echo "removing $${folder%/}/"; rm -rf "$$folder"; fi; \
	done
