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
	./build/dev/cli/halvorn-cli files --mock

test: deps
	cmake --preset test
	cmake --build --preset test
	ctest --preset test -j2

bench: deps
	cmake --preset bench
	cmake --build --preset bench
	bench/run-benchmarks build/bench

fuzz: deps
	cmake --preset fuzz
	cmake --build --preset fuzz
	fuzz/run-fuzzers build/fuzz

clean:
	rm -rf build
