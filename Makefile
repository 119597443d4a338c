# Two ways in: `make run` builds and runs the program, `make test` builds it
# and runs every test, on every leg this machine has the tools for (see
# tools/run-tests). Both drive CMake: the program alone in build-run/, the
# native build with its tests in build/; `make bench` measures the GCC
# and clang builds.

BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test bench dist clean

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) --parallel $(JOBS)

run:
	cmake -S . -B build-run -DLOCALIP_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-run --parallel $(JOBS)
	./build-run/localip

test:
	BUILD=$(BUILD) CMAKE_FLAGS="$(CMAKE_FLAGS)" tools/run-tests

bench: build
	cmake -S . -B build-bench-clang -DCMAKE_CXX_COMPILER=clang++ -DLOCALIP_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build build-bench-clang --parallel $(JOBS)
	bench/run.py $(BUILD) "localip, GCC=$(BUILD)/localip" "localip, clang=build-bench-clang/localip"

dist:
	tools/dist

clean:
	rm -rf dist $(BUILD) build-run build-sanitize build-clang build-libcxx build-bench-clang build-windows build-s390x
