# Two ways in: `make run` builds and runs the program, `make test` builds it
# and runs every test, on every leg this machine has the tools for (see
# tools/run-tests). Both drive CMake: the program alone in build-run/, the
# native build with its tests in build/.

BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: all build run test bench clean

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
	bench/run.py $(BUILD)/localip $(BUILD)

clean:
	rm -rf $(BUILD) build-run build-sanitize build-windows build-s390x
