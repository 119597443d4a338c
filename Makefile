# The ways in, each a target below: `make help` lists them. They drive
# CMake through the presets of CMakePresets.json, and the scripts of
# tools/ (whose helpers are in tools/lib/; CONTRIBUTING.md has the map).
# The targets besides all, run and clean first install, as root on Debian
# or Ubuntu, what they need (tools/setup, from the table of legs and tasks
# tools/packages.txt).

BUILD ?= build
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
DIST ?= dist

# quoted TEXT: TEXT as one word of the shell, whatever it holds.
quoted = '$(subst ','\'',$(1))'

.PHONY: all run check test lint bench docs dist check-packages distro-build ci ci-fresh clean help

## all: builds the program alone, build-run/localip (the default)
all:
	@tools/lib/quiet cmake --preset run $(CMAKE_FLAGS)
	@tools/lib/quiet cmake --build --preset run --parallel $(JOBS)

## run: builds the program alone and runs it
run: all
	@./build-run/localip

## check: the quick loop: builds the native leg in BUILD and runs the program's tests, not those of the build and the tools, nor the resolver's waits
check:
	@tools/lib/quiet cmake --preset native -B $(call quoted,$(BUILD)) $(CMAKE_FLAGS)
	@tools/lib/quiet cmake --build $(call quoted,$(BUILD)) --parallel $(JOBS)
	LOCALIP_QUICK=1 ctest --test-dir $(call quoted,$(BUILD)) --label-exclude '^(build|tools)$$' --parallel $(JOBS) --output-on-failure --no-tests=error

## test: builds and tests every leg this machine has the tools for (tools/run-tests)
test:
	BUILD=$(call quoted,$(BUILD)) CMAKE_FLAGS=$(call quoted,$(CMAKE_FLAGS)) tools/run-tests

## lint: clang-format, clang-tidy, cppcheck and shellcheck (tools/lint), over the native build in BUILD
lint:
	tools/setup legs native lint
	@tools/lib/missing --need legs lint
	@tools/lib/quiet cmake --preset native -B $(call quoted,$(BUILD)) $(CMAKE_FLAGS)
	tools/lint $(call quoted,$(BUILD))

## bench: the benchmark of the GCC, clang and static musl builds against hostname -i and the C reference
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

## docs: writes the release build's report address into the docs' examples (tools/refresh-docs)
docs:
	tools/setup legs native windows musl
	tools/refresh-docs

## dist: every release file, in dist/ (tools/dist)
dist:
	tools/setup dist
	tools/dist

## check-packages: checks the release files in DIST (dist/) as packagers and users take them, as root
check-packages:
	tools/setup ci
	tools/check-packages $(DIST)

## distro-build: Debian's, Fedora's and Arch Linux's packages, built and tested with their own tools, as root (tools/distro-build)
distro-build:
	tools/setup ci
	tools/distro-build debian
	tools/distro-build fedora
	tools/distro-build arch

## ci: what CI runs, as root (.ci/run)
ci:
	.ci/run

## ci-fresh: what CI runs, in a fresh, minimal Debian 12 root, as on a new machine, as root (tools/fresh-root)
ci-fresh:
	tools/fresh-root bookworm 'CI=true bash .ci/run'

## clean: removes every build folder and the release files, naming each
# What the builds leave in the source folder: every CMake build folder
# among build/, build-*/ and BUILD (the presets', and the packagers'
# example's build-package/), with the example's staging/ and the release
# files in dist/; only inside the source folder, each named as it goes
# (tools/clean).
clean:
	tools/clean $(call quoted,$(BUILD))

## help: lists these targets
help:
	@sed -n 's/^## \([^:]*\): /\1\t/p' $(MAKEFILE_LIST) | expand -t 16
