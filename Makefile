# Halvorn: `make run` starts the application, `make test` runs every test headless.
SHELL := /bin/bash
.DEFAULT_GOAL := run

.PHONY: deps configure build run test bench fuzz clean

deps:
	@scripts/install-deps

build: deps
	cmake --preset dev
	cmake --build --preset dev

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
	cmake --build --preset test
	ctest --preset test -j2

bench: deps
	cmake --preset bench
	cmake --build --preset bench --target bench_core make_corpus make_voice_dumps snapshot_bench kxx_worst_case main_window_stall halvorn-cli
	bench/run-benchmarks build/bench

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	fuzz/run-fuzzers build/fuzz

clean:
	rm -rf build
