# Qavi: `make run` builds and starts the program, `make test` builds and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
FILES ?=
FUZZ_SECONDS ?= 60

ifeq ($(strip $(DISPLAY)),)
  WITH_DISPLAY = xvfb-run -a -s "-screen 0 1600x1200x24"
else
  WITH_DISPLAY =
endif

.PHONY: all deps configure build run test bench fuzz clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/qavi $(FILES)

# Window tests start a private Xvfb display each (scripts/with-xvfb), whatever DISPLAY says.
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --repeat until-pass:2

bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQAVI_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS) --target benches
	@for b in build-bench/bench/bench_*; do echo "== $$b"; $(WITH_DISPLAY) $$b || exit 1; done

fuzz:
	@scripts/install-deps --fuzz
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQAVI_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@for f in build-fuzz/fuzz/fuzz_*; do echo "== $$f"; $$f -max_total_time=$(FUZZ_SECONDS) || exit 1; done

clean:
	rm -rf $(BUILD_DIR) build-bench build-fuzz
