# The README's commands. `make test` and `make run` install what is missing first.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

FUZZ_BUILD_DIR ?= build-fuzz
# Seconds each harness runs, and how many run at once.
FUZZ_SECONDS ?= 300
FUZZ_JOBS ?= 1

.PHONY: all deps configure build test run bench bench-report fuzz package clean

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja:
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# A failed test is run once more: a test that fails twice fails the run.
test: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --repeat until-pass:2

# `make run FILE=path` hands the program a file to open.
run: build
	$(BUILD_DIR)/src/app/brevane $(if $(FILE),"$(FILE)")

# The benchmarks are built here only, not by `make test`.
bench: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target brev_bench_all
	@for b in $(BUILD_DIR)/bench/brev_bench_*; do [ -x "$$b" ] && "$$b"; done; true

# bench/README.md's figures from one run of the benchmarks (ONLY=BatchRun,SafeSave for some).
comma := ,
BENCH_TARGETS = $(if $(ONLY),$(patsubst %,brev_bench_%,$(subst $(comma), ,$(ONLY))),brev_bench_all)
bench-report: build
	cmake --build $(BUILD_DIR) -j $(JOBS) --target $(BENCH_TARGETS)
	/usr/bin/python3 bench/report.py --build $(BUILD_DIR) $(if $(ONLY),--only $(ONLY))

# The Debian package of the program (build/brevane_<version>_<arch>.deb).
package: build
	cd $(BUILD_DIR) && cpack -G DEB

# The libFuzzer harnesses of tests/fuzz, built with clang and the sanitizers,
# each run FUZZ_SECONDS over a scratch copy of its corpus.
fuzz:
	@scripts/install-deps fuzz
	@[ -f $(FUZZ_BUILD_DIR)/build.ninja ] || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja \
	  -DBREV_FUZZ=ON -DBREV_BUILD_TESTS=OFF -DBREV_BUILD_BENCH=OFF
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target brev_fuzz_all
	FUZZ_SECONDS=$(FUZZ_SECONDS) FUZZ_JOBS=$(FUZZ_JOBS) tests/fuzz/run-fuzz.sh $(FUZZ_BUILD_DIR)

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_BUILD_DIR)
