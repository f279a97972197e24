#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Qt for 64-bit Windows once, from Debian's own source of the Qt the
# host has, into a cache outside the repository (some 1,200 processor-seconds):
#   ${XDG_CACHE_HOME:-~/.cache}/kelvarin/qt-<version>-<hash>/prefix
# where <hash> is taken over the configure line (qt-configure.txt) and the
# mingw toolchain file, so that changing either builds a new Qt beside the
# old one. Prints the prefix on its last line.
# Usage: build-qt.sh [jobs] [again]
# With 'again' it builds the same Qt a second time from scratch, into
# qt-<version>-<hash>-again beside the first: the packaging test then packs
# the game with each and compares the bytes.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../qt-build.sh"
jobs="${1:-$(nproc)}"
again="${2:+-again}"

hash="$(cat "$here/qt-configure.txt" "$qt_root/cmake/mingw-w64.cmake" | sha256sum | cut -c1-12)"
dir="$qt_cache/qt-$qt_upstream-$hash$again"
qt_cached "$dir"
qt_prepare "$dir" "$here/qt-configure.txt"
# Qt's generated toolchain file loads this one: keep a copy beside the
# prefix, so that the cache does not depend on where the repository lies.
cp "$qt_root/cmake/mingw-w64.cmake" "$dir/mingw-w64.cmake"
qt_build Windows "$dir" "$jobs" "$dir/mingw-w64.cmake"
