# Zephel: the two set-up commands are `make run` and `make test`.
# Everything else here is for developers.

JOBS        ?= $(shell nproc)
BUILD       ?= build
TEST_BUILD  ?= build-test
BENCH_BUILD ?= build-bench
FUZZ_BUILD  ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: all deps build run run-hello run-chase run-duel run-delve test bench fuzz install package format docs clean

all: build

deps:
	@tools/install-deps.sh

# The game as players get it: optimized, with the symbols a bug report needs.
build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZP_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

# Builds, stages the run directory and starts the game in it.
run: build
	@if [ -z "$$DISPLAY" ] && [ "$$ZEPHEL_DISPLAY" != terminal ] && [ "$$ZEPHEL_DISPLAY" != web ]; then \
	  echo "zephel needs an X display: set DISPLAY, run it on a virtual one with 'xvfb-run -a make run', or play in this terminal with 'ZEPHEL_DISPLAY=terminal make run'."; \
	  exit 1; \
	fi
	cd $(BUILD)/run && ../zephel

# The examples, each started in its own run directory: make run-hello,
# make run-chase, make run-duel (serves; DUEL="--connect HOST" joins), make run-delve.
DUEL ?= --serve
run-hello run-chase run-duel run-delve: build
	@if [ -z "$$DISPLAY" ]; then \
	  echo "the examples need an X display: set DISPLAY, or use 'xvfb-run -a make $@'."; \
	  exit 1; \
	fi
	cd $(BUILD)/examples/$(@:run-%=%)/run && ./$(@:run-%=%) $(if $(filter run-duel,$@),$(DUEL))

# Every test, built with AddressSanitizer and UndefinedBehaviorSanitizer, on a
# virtual X display when there is none.
test: deps
	cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZP_SANITIZE=ON -DZP_TESTS=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	@if [ -z "$$DISPLAY" ]; then \
	  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir $(TEST_BUILD) --output-on-failure -j $(JOBS); \
	else \
	  ctest --test-dir $(TEST_BUILD) --output-on-failure -j $(JOBS); \
	fi

bench: deps
	cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DZP_TESTS=OFF -DZP_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@tools/run-benchmarks.sh $(BENCH_BUILD)

fuzz: deps
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZP_FUZZ=ON -DZP_TESTS=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@tools/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# Installs the engine (library, headers, CMake package, pkg-config file) and
# zp-new, zp-sprite-check and zp-synth under PREFIX.
PREFIX ?= /usr/local
install: build
	@mkdir -p "$(PREFIX)" 2>/dev/null && [ -w "$(PREFIX)" ] || \
	  { echo "make install: cannot write to '$(PREFIX)'; choose another PREFIX (make install PREFIX=...) or run as a user who may write there."; exit 1; }
	cmake --install $(BUILD) --prefix "$(PREFIX)"

# The engine as a Debian package, $(BUILD)/zephel-dev_<version>_<arch>.deb:
# what `make install` puts under a prefix, under /usr (packaging/Debian.cmake).
package: build
	cd $(BUILD) && cpack -G DEB

# The engine's API reference, from the installed headers, into
# $(BUILD)/docs/html; any public class or member without a doc comment fails it.
docs: deps
	tools/make-docs.sh $(BUILD)/docs

# Formats every C++ file of the project as .clang-format says.
format: deps
	git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD)
