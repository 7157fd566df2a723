# Halvorn: `make run` starts the application, `make test` runs every test headless.
SHELL := /bin/bash
.DEFAULT_GOAL := run

.PHONY: deps configure build run test bench fuzz package clean

# Build and test jobs: every core of the machine unless JOBS=N says otherwise
# (a shared machine, a small one short of memory).
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

deps:
	@scripts/install-deps

build: deps
	cmake --preset dev
	cmake --build --preset dev --parallel $(JOBS)

run: build
	./build/dev/app/halvorn

# The main window in its named states (every page in both languages, empty,
# busy, prompt, DATA with a selection, 150 %), rendered under a virtual X
# display (OpenGL through llvmpipe, so effects show as on a desktop) into
# build/screenshots/NAME.png. SHOTS=... renders only the named ones.
.PHONY: screenshot
screenshot: build
	mkdir -p build/screenshots build/xdg-runtime && chmod 700 build/xdg-runtime
	XDG_RUNTIME_DIR=$(CURDIR)/build/xdg-runtime QT_QPA_PLATFORM=xcb \
	  xvfb-run -a -s "-screen 0 1920x1080x24" ./build/dev/app/halvorn-screenshot build/screenshots $(SHOTS)

test: deps
	cmake --preset test
	cmake --build --preset test --parallel $(JOBS)
	ctest --preset test -j$(JOBS)

# The Debian package of the application build, build/dev/halvorn_VERSION_ARCH.deb
# (`sudo apt install ./build/dev/halvorn_*.deb` installs it with its dependencies).
package: build
	cmake --build --preset dev --parallel $(JOBS) --target package

bench: deps
	cmake --preset bench
	cmake --build --preset bench --parallel $(JOBS) --target bench_core make_corpus make_voice_dumps snapshot_bench kxx_worst_case main_window_stall halvorn-cli
	bench/run-benchmarks build/bench

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz --parallel $(JOBS)
	fuzz/run-fuzzers build/fuzz

clean:
	rm -rf build
