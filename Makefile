# Front end to CMake. `make test` and `make run` first install what a fresh
# Debian machine lacks (tools/install-deps). `make run` builds only the
# program and its help pages; `make test` (and `make build`) build the rest.
BUILD      ?= build
BUILD_SAN  ?= build-sanitize
BUILD_TSAN ?= build-tsan
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=
# ON (as .ci/run sets it) makes every warning in the project's own code an
# error; a user's build reports warnings and goes on.
WERROR     ?= OFF

.PHONY: all deps build program test test-sanitize test-tsan run demo-gui bench bench-programs clean

all: build

deps:
	@tools/install-deps

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_ARGS)

# The warning setting is given at every build, so that a folder configured
# once by CI does not keep failing on warnings in a user's later build.
build: deps $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DKORVALE_WERROR=$(WERROR) $(CMAKE_ARGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)

program: deps $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DKORVALE_WERROR=$(WERROR) $(CMAKE_ARGS) >/dev/null
	cmake --build $(BUILD) -j $(JOBS) --target korvale

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(BUILD_SAN) -DCMAKE_BUILD_TYPE=Debug -DKORVALE_SANITIZE=ON -DKORVALE_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build $(BUILD_SAN) -j $(JOBS)
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
		UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --output-on-failure -j $(JOBS)

# The step threads under ThreadSanitizer: the thread tests, and every script
# test with every shareable run of its model handed to four threads
# (KORVALE_SHARED_RUN_MIN=1), its output and files compared byte for byte
# with those of one thread and then with its expected file. Left out: the
# scripts that draw on a private X server, whose widgets work on the main
# thread only and which would double the run's time, starting a server each,
# status_commands, whose memory figure watches the allocator, which the
# thread checker replaces with its own, and netcdf_time_axis, a million
# steps of one output element that no thread shares (eleven minutes under
# the checker for nothing it checks).
TSAN_TARGETS = korvale korvale_scripttest unit_kernel unit_synapses
TSAN_TESTS   = ^(script\.|threads\.differential$$|kernel\.(SharedStepsTest|StepThreadsTest)\.|synapses\.(HeldSpikes|SharedSpikegens)\.)
TSAN_SKIP    = ^script\.(gui\.|examples\.gui_demo$$|kernel\.(long_text_fields|status_commands)$$|diskio\.netcdf_time_axis$$)
test-tsan: deps
	cmake -S . -B $(BUILD_TSAN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVALE_TSAN=ON -DKORVALE_WERROR=$(WERROR) $(CMAKE_ARGS)
	cmake --build $(BUILD_TSAN) -j $(JOBS) --target $(TSAN_TARGETS)
	cd $(BUILD_TSAN) && TSAN_OPTIONS=halt_on_error=1:exitcode=66 \
		KORVALE_SHARED_RUN_MIN=1 KORVALE_SCRIPTTEST_THREADS=4 KORVALE_DIFF_SEEDS=0-9 \
		ctest --output-on-failure -j $(JOBS) -R '$(TSAN_TESTS)' -E '$(TSAN_SKIP)'

run: program
	cd demo && $(abspath $(BUILD))/korvale -altsimrc ../startup/.simrc -batch -notty demo.k

# The graphical example: a control panel, a graph of Vm and a view of a
# branched cell (needs a display; the prompt stays open beside the windows).
demo-gui: program
	cd demo && $(abspath $(BUILD))/korvale -altsimrc ../startup/.simrc gui.k

bench: program
	cmake --build $(BUILD) --target bench

# The benchmark programs built, not run (CI builds them so that they keep
# compiling cleanly).
bench-programs: build
	cmake --build $(BUILD) -j $(JOBS) --target bench_programs

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_TSAN)
