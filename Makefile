# Two entry points: `make run` and `make test`. Both install what is missing first.
# Each kind of build has a folder of its own:
#   build/       the test build: Debug with AddressSanitizer and UndefinedBehaviorSanitizer, and
#                warnings are errors, compiled by clang (make build, make test)
#   build-tsan/  the threaded test suites under ThreadSanitizer, clang (make tsan, part of make test)
#   build-run/   the programs, optimised with debug information (make run); the benchmarks compile
#                here too (make bench-compile), so CI needs no tree of its own for them
#   build-bench/ the benchmarks, Release, for their figures (make bench)
#   build-fuzz/  the libFuzzer fuzzers, clang: the core libraries and the grid (make fuzz)
#   build-plain/ the key type-ahead left out, as on another Qt: the test programs of the keys it
#                routes, clang, no sanitizer (make plain)
# Only the test builds stop on a warning, so a newer compiler never stops the others.
BUILD_DIR ?= build
RUN_DIR ?= build-run
JOBS ?= $(shell nproc)
# The sanitizer trees are compiled with clang: with the same flags it compiles them in about
# half the time gcc takes. The optimised trees stay on the default compiler, so the code stays
# clean under both compilers' warnings.
SANITIZER_CC ?= clang
SANITIZER_CXX ?= clang++
SANITIZER_COMPILERS = -DCMAKE_C_COMPILER=$(SANITIZER_CC) -DCMAKE_CXX_COMPILER=$(SANITIZER_CXX)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug -DVELMORA_SANITIZE=ON -DVELMORA_WERROR=ON
# The suites that do not measure time mostly compute: as many run side by side as there are
# processors (more only slow them: each sanitized process starts by mapping and touching much
# memory). The timing suites mostly wait on a peer or a time-out: twice as many of them.
TEST_JOBS ?= $(JOBS)
WAITING_TEST_JOBS ?= $(shell echo $$(( $(JOBS) * 2 )))
CTEST_BASE = ctest --output-on-failure --timeout 300
CTEST = $(CTEST_BASE) -j $(TEST_JOBS)
# The timing suites: a suite that fails is run again (at most three runs in all), and the suites
# that passed only on a rerun are named at the end of the round (tools/ctest-rerun <tree>).
CTEST_WAITING = tools/ctest-rerun
CTEST_WAITING_ARGS = --output-on-failure --timeout 300 -j $(WAITING_TEST_JOBS)
# The test trees precompile their common headers; the compiler cache may reuse objects built
# with them (the headers' own time stamps and the macros they define are part of the PCH).
export CCACHE_SLOPPINESS = pch_defines,time_macros,include_file_mtime,include_file_ctime
# A tree is configured (CMake run by hand) only when it has not been, or with other arguments
# than these: after that Ninja runs CMake again by itself when a CMake file or a globbed folder
# changes. $(1) the tree, $(2) CMake's arguments, $(3) the environment to configure it in.
define configure_tree
	@if [ -f $(1)/build.ninja ] && [ -f $(1)/CMakeCache.txt ] && \
		[ "$$(cat $(1)/.configured-with 2>/dev/null)" = '$(3) $(2)' ]; then :; else \
		$(3) cmake -S . -B $(1) -G Ninja $(2) >/dev/null && printf '%s\n' '$(3) $(2)' >$(1)/.configured-with; fi
endef
# A tree configured with another compiler than the one asked for now starts afresh.
define fresh_if_other_compiler
	@if [ -f $(1)/CMakeCache.txt ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*$(2)$$" $(1)/CMakeCache.txt; then \
		echo "$(1): compiler changed to $(2), configuring afresh"; rm -rf $(1)/CMakeCache.txt $(1)/CMakeFiles; fi
endef

.PHONY: deps configure build test tsan tsan-build run run-configure bench bench-build bench-compile fuzz plain clean format

deps:
	@tools/install-deps

configure: deps
	$(call fresh_if_other_compiler,$(BUILD_DIR),$(SANITIZER_CXX))
	$(call configure_tree,$(BUILD_DIR),$(SANITIZER_COMPILERS) $(CMAKE_FLAGS))

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# Every suite runs under ASan and UBSan, and the threaded ones once more under ThreadSanitizer.
# Each test runs with a home and a settings folder of its own in the build tree.
# A suite labelled `timing` measures real time, and a shared machine can make it miss a
# deadline: it is run again (at most three runs) before it counts as failed, and the round ends
# by naming the suites that passed only on a rerun. Every other suite runs once. Labels: tests/CMakeLists.txt.
# The two trees' suites run side by side, in two rounds: first the suites that do not measure
# time (the sanitized tree's keep the processors busy; the threaded ones mostly wait on a peer),
# then the timing suites of both trees (waiting on peers more than computing), so none of them
# runs beside the busy first round. The threaded tree's output follows each round.
TSAN_LOG = build-tsan/Testing/make-test.log
test: build tsan-build
	@status=0; \
	(cd build-tsan && $(CTEST) -L threaded -LE timing) >$(TSAN_LOG) 2>&1 & tsan=$$!; \
	(cd $(BUILD_DIR) && $(CTEST) -LE timing) || status=1; \
	wait $$tsan || status=1; echo "== ThreadSanitizer:"; cat $(TSAN_LOG); \
	$(CTEST_WAITING) build-tsan $(CTEST_WAITING_ARGS) -L threaded -L timing >$(TSAN_LOG) 2>&1 & tsan=$$!; \
	$(CTEST_WAITING) $(BUILD_DIR) $(CTEST_WAITING_ARGS) -L timing || status=1; \
	wait $$tsan || status=1; echo "== ThreadSanitizer:"; cat $(TSAN_LOG); \
	exit $$status

# Only the programs that hold threaded suites and what they link: no widget.
tsan-build: deps
	$(call fresh_if_other_compiler,build-tsan,$(SANITIZER_CXX))
	$(call configure_tree,build-tsan,$(SANITIZER_COMPILERS) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_TSAN=ON -DVELMORA_WERROR=ON)
	@cmake --build build-tsan -j $(JOBS) --target threaded_tests
	@mkdir -p build-tsan/Testing

# The threaded suites alone, under ThreadSanitizer.
tsan: tsan-build
	@status=0; \
	(cd build-tsan && $(CTEST) -L threaded -LE timing) || status=1; \
	$(CTEST_WAITING) build-tsan $(CTEST_WAITING_ARGS) -L threaded -L timing || status=1; \
	exit $$status

# Without a display (no $DISPLAY, no $WAYLAND_DISPLAY) the window cannot open: the example show
# is compiled in batch mode instead, on Qt's offscreen platform.
EXAMPLE_SCRIPT ?= $(RUN_DIR)/dist/SCRIPTS/Fountain.ksf
run-configure: deps
	$(call configure_tree,$(RUN_DIR),-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_BENCHMARKS=ON)

# The whole installation (dist: Velmora, Pactwright and Lumaquill) is built, then Velmora runs.
run: run-configure
	@cmake --build $(RUN_DIR) -j $(JOBS) --target dist
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
		$(RUN_DIR)/dist/velmora; \
	else \
		echo "No display: compiling the example script $(EXAMPLE_SCRIPT) in batch mode instead"; \
		echo "(velmora -c, offscreen; exit status 3 means compiled but not downloaded)"; \
		QT_QPA_PLATFORM=offscreen $(RUN_DIR)/dist/velmora -c $(EXAMPLE_SCRIPT); \
		status=$$?; echo "velmora exit status: $$status"; \
		[ $$status -eq 0 ] || [ $$status -eq 3 ]; \
	fi

# The benchmarks compiled in the optimised tree of make run (what CI does to keep them building).
bench-compile: run-configure
	@cmake --build $(RUN_DIR) -j $(JOBS) --target benchmarks

# Builds the benchmarks (Release) and runs each once.
bench: bench-build
	@for b in build-bench/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

# The benchmarks built in Release, not run (their figures need a quiet machine).
bench-build: deps
	$(call configure_tree,build-bench,-DCMAKE_BUILD_TYPE=Release -DVELMORA_BENCHMARKS=ON)
	@cmake --build build-bench -j $(JOBS) --target benchmarks

# libFuzzer builds of the file-reader fuzz targets (needs clang): optimised as fuzzers usually
# are (-O1, assertions kept). Run one with its seeds copied to a scratch folder, e.g.
#   mkdir -p /tmp/seeds && cp fuzz/corpus/script_reader/* /tmp/seeds/
#   build-fuzz/fuzz/fuzz_script_reader -max_total_time=60 /tmp/seeds
FUZZ_CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
	-DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g" -DVELMORA_LIBFUZZER=ON
fuzz:
	@tools/install-deps
	$(call configure_tree,build-fuzz,$(FUZZ_CMAKE_FLAGS),CC=clang CXX=clang++)
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers

# Built as on a Qt the key type-ahead was not written for (-DVELMORA_KEY_TYPE_AHEAD=OFF): only
# the test programs that hold the tests of the keys it routes, which skip saying why, beside the
# other tests of those programs, which pass (CTest runs the suites of the programs the tree has
# built, not the fuzz targets every tree lists). No sanitizer; clang with precompiled headers, as
# the test trees: from scratch it takes a quarter of the processor time gcc without them takes.
PLAIN_PROGRAMS = platform_qt_tests views_gridbase_tests views_sequences_tests
plain: deps
	$(call fresh_if_other_compiler,build-plain,$(SANITIZER_CXX))
	$(call configure_tree,build-plain,$(SANITIZER_COMPILERS) -DVELMORA_KEY_TYPE_AHEAD=OFF -DVELMORA_PCH=ON -DVELMORA_WERROR=ON)
	@cmake --build build-plain -j $(JOBS) --target $(PLAIN_PROGRAMS)
	@cd build-plain && $(CTEST) -R '_tests\.'

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(RUN_DIR) build-bench build-fuzz build-tsan build-plain
