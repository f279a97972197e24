# SPDX-License-Identifier: MIT
# The two commands: 'make run' builds and starts the game, 'make test' builds
# and runs every test headless. Both first install what is missing.
#   make run               the current build, kelvarin (1.2.1)
#   make run BUILD=1.2     the earlier build, kelvarin-1.2
SHELL := /bin/bash
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= 1.2.1

RELEASE_DIR := build/release
TEST_DIR := build/debug

ifeq ($(BUILD),1.2)
PROGRAM := kelvarin-1.2
else
PROGRAM := kelvarin
endif

.PHONY: all setup run test build clean

all: build

setup:
	@tools/setup.sh

build: setup
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@tools/quietbuild.sh $(RELEASE_DIR) $(JOBS) kelvarin kelvarin-1.2

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run: no display to show the game on (DISPLAY is unset); try: xvfb-run make run"; exit 1; fi
	@$(RELEASE_DIR)/src/app/$(PROGRAM)

# 'make test' then runs the package test on the release build, and ends with
# the random driver in a build with AddressSanitizer,
# LeakSanitizer and UBSan, halting at the first report; 'make test-asan' runs
# that part alone. 'make soak' is the long driver run (SOAK_EVENTS events over
# SOAK_PROCS processes from SOAK_SEED on, and one window for SOAK_GAMES games).
ASAN_DIR := build/asan
SANITIZERS := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
SOAK_EVENTS ?= 10000000
SOAK_PROCS ?= $(JOBS)
SOAK_SEED ?= $(shell date +%s)
SOAK_GAMES ?= 5000

.PHONY: test-package test-asan soak

test: setup
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen KQ_DRIVER_SEED=20240612 ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-package
	@$(MAKE) --no-print-directory test-asan

# The package test once more on the release build, which is what 'make
# package' ships: there lintian must also find every hardening it looks for.
test-package: build
	@tools/quietbuild.sh $(RELEASE_DIR) $(JOBS) icons docs tst_package
	@cd $(RELEASE_DIR) && ctest --output-on-failure -R '^tst_package$$'

test-asan: setup
	@cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DKQ_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS) --target tst_driver
	@cd $(ASAN_DIR) && QT_QPA_PLATFORM=offscreen $(SANITIZERS) ctest --output-on-failure -R '^tst_driver$$'

soak: setup
	@cmake -S . -B $(ASAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DKQ_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_DIR) -j $(JOBS) --target tst_driver
	@$(SANITIZERS) tests/driver/soak.sh $(ASAN_DIR) $(SOAK_EVENTS) $(SOAK_SEED) $(SOAK_PROCS) $(SOAK_GAMES)

clean:
	rm -rf build

# Installing, packaging and the screenshots, all from the release build:
#   make install [PREFIX=/usr/local] [DESTDIR=...]   programs, desktop entries, icons, metainfo
#   make package                                     build/release/kelvarin-qx_<version>_<arch>.deb
#   make shots                                       screenshots/*.png from the real windows
PREFIX ?= /usr/local

.PHONY: install package shots

install: build
	@tools/quietbuild.sh $(RELEASE_DIR) $(JOBS) icons docs
	@cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

package: build
	@tools/quietbuild.sh $(RELEASE_DIR) $(JOBS) icons docs
	@cd $(RELEASE_DIR) && cpack -G DEB

shots: build
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target shots

# 'make bench' measures the game against the least Qt needs for the same jobs
# and prints the table of figures, floors and ratios (RUNS=5 runs by default),
# from its own release build in build/bench.
.PHONY: bench

bench: setup
	@bench/run.sh

# Windows, cross-built here with mingw-w64 and tested under Wine:
#   make windows        Qt for Windows (once, cached in ~/.cache/kelvarin), then
#                       build/windows: kelvarin.exe, kelvarin-1.2.exe, the folder
#                       kelvarin-qx/, kelvarin-qx-<version>-setup.exe and the .zip
#   make test-windows   the tests that need no Linux, under Wine, and the installer
WINDOWS_DIR := build/windows
WINDOWS_JOBS ?= $(JOBS)

.PHONY: windows test-windows

windows: setup
	@tools/setup.sh windows
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@tools/quietbuild.sh $(RELEASE_DIR) $(JOBS) icons
	@qt=$$(tools/windows/build-qt.sh $(WINDOWS_JOBS)) && \
		cmake -S . -B $(WINDOWS_DIR) -DCMAKE_BUILD_TYPE=Release \
			-DCMAKE_TOOLCHAIN_FILE=$$qt/lib/cmake/Qt6/qt.toolchain.cmake \
			-DKQ_QT_LICENCES=$$qt/../licences \
			-DKQ_HOST_ICONS=$(CURDIR)/$(RELEASE_DIR)/data/icons >/dev/null
	@tools/quietbuild.sh $(WINDOWS_DIR) $(JOBS) installer

test-windows: windows
	@tools/quietbuild.sh $(WINDOWS_DIR) $(JOBS) all
	@cd $(WINDOWS_DIR) && ctest --output-on-failure -j $(JOBS)
