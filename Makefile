# SPDX-License-Identifier: MIT
# The two commands: 'make run' builds and starts the game, 'make test' builds
# and runs every test headless. Each first installs what it needs and is
# missing (tools/setup.sh): 'make run' what building and playing need, 'make
# test' the test tools too.
#   make run               the current build, kelvarin
#   make run BUILD=1.2     the earlier build, kelvarin-1.2
# For developers (docs/DEVELOPING.md):
#   make check             the debug build and the quick tests, in seconds
#   make test-package      the package test on the release build
#   make test-asan         the random driver under the sanitizers
#   make soak              the long driver run
#   make bench             the performance table
#   make install           programs and desktop files into PREFIX (/usr/local)
#   make package           the Debian package
#   make shots             the screenshots from the real windows
#   make format            lay out the sources as .clang-format says
SHELL := /bin/bash
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

# The build trees, each with its configure flags: '$(call configure,TREE)'
# configures TREE_DIR with TREE_FLAGS, so each tree's configure line is written
# here once. A new tree is a _DIR and a _FLAGS line.
RELEASE_DIR := build/release
RELEASE_FLAGS := -DCMAKE_BUILD_TYPE=Release
TEST_DIR := build/debug
TEST_FLAGS := -DCMAKE_BUILD_TYPE=Debug
ASAN_DIR := build/asan
ASAN_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DKQ_SANITIZE=ON
configure = cmake -S . -B $($(1)_DIR) $($(1)_FLAGS) >/dev/null

# BUILD=1.2 names the earlier build; anything else, or nothing, the current one.
ifeq ($(BUILD),1.2)
PROGRAM := kelvarin-1.2
else
PROGRAM := kelvarin
endif

.PHONY: all setup-run setup-package setup-test run build clean format

all: build

setup-run:
	@tools/setup.sh run

setup-package:
	@tools/setup.sh package

setup-test:
	@tools/setup.sh test

build: setup-run
	@$(call configure,RELEASE)
	@tools/quietbuild.sh $(RELEASE_DIR) $(JOBS) kelvarin kelvarin-1.2

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run: no display to show the game on (DISPLAY is unset)." \
		     "Run it in a terminal of your desktop session, which sets DISPLAY," \
		     "or name the desktop's X display: DISPLAY=:0 make run"; exit 1; fi
	@$(RELEASE_DIR)/src/app/$(PROGRAM)

# 'make test' runs every test of the debug build, then the package test on
# the release build, then the random driver in a build with
# AddressSanitizer, LeakSanitizer and UBSan, halting at the first report; it
# goes on after a failed run and ends with one line for all three. 'make
# check' runs the quick group of the debug build alone. 'make soak' is the
# long driver run (SOAK_EVENTS events over SOAK_PROCS processes from SOAK_SEED
# on, SOAK_FRAME_EVENTS more with every painted frame checked, and one window
# for SOAK_GAMES games).
TALLY := build/test-tally
SANITIZERS := ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
SOAK_EVENTS ?= 10000000
SOAK_PROCS ?= $(JOBS)
SOAK_SEED ?= $(shell date +%s)
SOAK_GAMES ?= 5000
SOAK_FRAME_EVENTS ?= 400000

.PHONY: test check test-debug test-package test-asan soak

test: setup-test
	@rm -f $(TALLY); status=0; \
	$(MAKE) --no-print-directory test-debug || status=1; \
	$(MAKE) --no-print-directory test-package || status=1; \
	$(MAKE) --no-print-directory test-asan || status=1; \
	tools/testtally.sh total $(TALLY) "make test" 3 || status=1; \
	exit $$status

test-debug: setup-test
	@$(call configure,TEST)
	@cmake --build $(TEST_DIR) -j $(JOBS)
	@QT_QPA_PLATFORM=offscreen KQ_DRIVER_SEED=20240612 \
		tools/testtally.sh run $(TALLY) $(TEST_DIR) --output-on-failure -j $(JOBS)

check: setup-run
	@$(call configure,TEST)
	@tools/quietbuild.sh $(TEST_DIR) $(JOBS) all
	@rm -f $(TALLY).check
	@QT_QPA_PLATFORM=offscreen tools/testtally.sh run $(TALLY).check $(TEST_DIR) \
		--output-on-failure -j $(JOBS) -L '^quick$$'; \
	tools/testtally.sh total $(TALLY).check "make check" 1

# The package test once more on the release build, which is what 'make
# package' ships: there lintian must also find every hardening it looks for.
test-package: build setup-test
	@tools/quietbuild.sh $(RELEASE_DIR) $(JOBS) icons docs tst_package
	@tools/testtally.sh run $(TALLY) $(RELEASE_DIR) --output-on-failure -R '^tst_package$$'

test-asan: setup-test
	@$(call configure,ASAN)
	@cmake --build $(ASAN_DIR) -j $(JOBS) --target tst_driver
	@QT_QPA_PLATFORM=offscreen $(SANITIZERS) \
		tools/testtally.sh run $(TALLY) $(ASAN_DIR) --output-on-failure -R '^tst_driver$$'

soak: setup-run
	@$(call configure,ASAN)
	@cmake --build $(ASAN_DIR) -j $(JOBS) --target tst_driver
	@$(SANITIZERS) tests/driver/soak.sh $(ASAN_DIR) $(SOAK_EVENTS) $(SOAK_SEED) $(SOAK_PROCS) $(SOAK_GAMES) $(SOAK_FRAME_EVENTS)

format: setup-test
	@tools/format.sh

clean:
	rm -rf build

# Installing, packaging and the screenshots, all from the release build:
#   make install [PREFIX=/usr/local] [DESTDIR=...]   programs, desktop entries, icons, metainfo, manual pages
#   make package                                     build/release/kelvarin-qx_<version>_<arch>.deb
#   make shots                                       screenshots/*.png from the real windows
# The package's times are those of the last commit (cmake/packtime.cmake),
# so the same commit packs to the same bytes.
PREFIX ?= /usr/local

.PHONY: install package shots

install: build
	@tools/quietbuild.sh $(RELEASE_DIR) $(JOBS) icons docs
	@cmake --install $(RELEASE_DIR) --prefix $(PREFIX)

package: build setup-package
	@tools/quietbuild.sh $(RELEASE_DIR) $(JOBS) icons docs
	@cd $(RELEASE_DIR) && cpack -G DEB

shots: build
	@cmake --build $(RELEASE_DIR) -j $(JOBS) --target shots

# 'make bench' measures the game against the least Qt needs for the same jobs
# and prints the table of figures, floors and ratios (RUNS=5 runs by default),
# from its own release build in build/bench.
.PHONY: bench

bench: setup-test
	@bench/run.sh

# Windows, cross-built here with mingw-w64 and tested under Wine:
#   make windows        Qt for Windows (once, cached in ~/.cache/kelvarin), then
#                       build/windows: kelvarin.exe, kelvarin-1.2.exe, the folder
#                       kelvarin-qx/, kelvarin-qx-<version>-setup.exe and the .zip
#   make test-windows   the tests that need no Linux, under Wine, and the installer
WINDOWS_DIR := build/windows
WINDOWS_JOBS ?= $(JOBS)

.PHONY: windows test-windows

windows:
	@tools/setup.sh windows
	@$(call configure,RELEASE)
	@tools/quietbuild.sh $(RELEASE_DIR) $(JOBS) icons tst_faces
	@qt=$$(tools/windows/build-qt.sh $(WINDOWS_JOBS)) && \
		cmake -S . -B $(WINDOWS_DIR) -DCMAKE_BUILD_TYPE=Release \
			-DCMAKE_TOOLCHAIN_FILE=$$qt/lib/cmake/Qt6/qt.toolchain.cmake \
			-DKQ_QT_LICENCES=$$qt/../licences \
			-DKQ_HOST_ICONS=$(CURDIR)/$(RELEASE_DIR)/data/icons \
			-DKQ_HOST_BUILD=$(CURDIR)/$(RELEASE_DIR) >/dev/null
	@tools/quietbuild.sh $(WINDOWS_DIR) $(JOBS) installer

test-windows: windows
	@tools/quietbuild.sh $(WINDOWS_DIR) $(JOBS) all
	@cd $(WINDOWS_DIR) && ctest --output-on-failure -j $(JOBS)

# The web, built here with Debian's emscripten and tested in a real Chromium:
#   make web        Qt for WebAssembly (once, cached in ~/.cache/kelvarin), then
#                   build/web: index.html (1.2.1), kelvarin-1.2.html (1.2), the
#                   programs and their licences, for any static web server
#   make serve-web  serves build/web on 127.0.0.1 and prints the address
#   make test-web   the pages in a headless Chromium driven by its DevTools
WEB_BUILD_DIR := build/wasm
WEB_DIR := build/web
WEB_JOBS ?= $(JOBS)
WEB_PORT ?= 8765
WEB_ENV := EMSCRIPTEN=/usr/share/emscripten NODE_PATH=/usr/share/nodejs

.PHONY: web serve-web test-web

web:
	@tools/setup.sh web
	@qt=$$(tools/web/build-qt.sh $(WEB_JOBS)) && \
		export EMSDK=$$(tools/web/emsdk.sh $$qt/../emsdk) $(WEB_ENV) && \
		$$qt/bin/qt-cmake -S . -B $(WEB_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
			-DKQ_WEB_DIR=$(CURDIR)/$(WEB_DIR) -DKQ_QT_LICENCES=$$qt/../licences >/dev/null && \
		tools/quietbuild.sh $(WEB_BUILD_DIR) $(WEB_JOBS) pages
	@echo "make web: $(WEB_DIR)/index.html (the current build) and $(WEB_DIR)/kelvarin-1.2.html (the earlier one)"

serve-web: web
	@tools/web/serve.py $(WEB_DIR) $(WEB_PORT)

# The floor of the test's figures, the least Qt window, is built beside.
test-web: web
	@export $(WEB_ENV) && tools/quietbuild.sh $(WEB_BUILD_DIR) $(WEB_JOBS) floor-page
	@JOBS=$(JOBS) tools/web/tests/run.sh $(WEB_DIR) $(WEB_BUILD_DIR)/floor
