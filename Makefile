# Front end to CMake. `make test` and `make run` first install what a fresh
# Debian machine lacks (tools/install-deps). `make run` builds only the
# program and its help pages; `make test` (and `make build`) build the rest.
BUILD      ?= build
BUILD_SAN  ?= build-sanitize
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: all deps build program test test-sanitize run demo-gui bench clean

all: build

deps:
	@tools/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

program: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target korvale

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DKORVALE_SANITIZE=ON $(CMAKE_ARGS)
	cmake --build $(BUILD_SAN) -j $(JOBS)
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

run: program
	cd demo && $(abspath $(BUILD))/korvale -altsimrc ../startup/.simrc -batch -notty demo.k

# The graphical example: a control panel, a graph of Vm and a view of a
# branched cell (needs a display; the prompt stays open beside the windows).
demo-gui: program
	cd demo && $(abspath $(BUILD))/korvale -altsimrc ../startup/.simrc gui.k

bench: program
	cmake --build $(BUILD) --target bench

clean:
	rm -rf $(BUILD) $(BUILD_SAN)
