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
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQAVI_TESTS=OFF >/dev/null
	@cmake --build build-bench -j $(JOBS) --target benches
	@for b in build-bench/bench/bench_*; do echo "== $$b"; $(WITH_DISPLAY) $$b || exit 1; done

# Seeds (fuzz/corpus/DIR) and dictionary (fuzz/NAME.dict) of the targets that read form texts
# and rule lines; the rule list and viewer message targets reach further in a minute without
# seeds. What a run finds is kept in build-fuzz/corpus/TARGET for the next run.
FUZZ_TARGETS = $(sort $(basename $(notdir $(wildcard fuzz/*.cpp))))
FUZZ_SEEDS_convert = convert
FUZZ_SEEDS_formtree = forms
FUZZ_SEEDS_lfmreader = forms
FUZZ_DICT_convert = forms
FUZZ_DICT_convertlist = forms
FUZZ_DICT_formtree = forms
FUZZ_DICT_lfmreader = forms
FUZZ_DICT_viewerlink = forms
fuzz_args = build-fuzz/corpus/$(1) $(addprefix fuzz/corpus/,$(FUZZ_SEEDS_$(1))) \
            $(addprefix -dict=fuzz/,$(addsuffix .dict,$(FUZZ_DICT_$(1))))

fuzz:
	@scripts/install-deps --fuzz
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -DQAVI_FUZZ=ON -DCMAKE_BUILD_TYPE=Debug \
	  "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" "-DCMAKE_C_FLAGS_DEBUG=-g -O1" >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@$(foreach t,$(FUZZ_TARGETS),echo "== fuzz_$(t)" && mkdir -p build-fuzz/corpus/$(t) && \
	  build-fuzz/fuzz/fuzz_$(t) -max_total_time=$(FUZZ_SECONDS) $(call fuzz_args,$(t)) &&) true

clean:
	rm -rf $(BUILD_DIR) build-bench build-fuzz
