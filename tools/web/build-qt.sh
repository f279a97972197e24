#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Qt for WebAssembly (the build without threads) once, from Debian's
# own source of the Qt the host has, into a cache outside the repository
# (some 800 processor-seconds):
#   ${XDG_CACHE_HOME:-~/.cache}/kelvarin/qt-<version>-wasm-<hash>/prefix
# where <hash> is taken over the configure line (qt-configure.txt) and the
# emscripten version, so that changing either builds a new Qt beside the old
# one. Prints the prefix on its last line. Usage: build-qt.sh [jobs]
#
# Qt's configure finds emscripten through an EMSDK folder laid out as the
# upstream SDK; Debian's emscripten is not, so a folder of that shape is made
# beside the prefix, its tools linked to Debian's (emsdk.sh).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/../qt-build.sh"
jobs="${1:-$(nproc)}"

emver="$(dpkg-query -W -f='${Version}' emscripten)"
hash="$( (cat "$here/qt-configure.txt"; echo "emscripten $emver") | sha256sum | cut -c1-12)"
dir="$qt_cache/qt-$qt_upstream-wasm-$hash"
qt_cached "$dir"
qt_prepare "$dir" "$here/qt-configure.txt"
EMSDK="$("$here/emsdk.sh" "$dir/emsdk")"
export EMSDK EMSCRIPTEN=/usr/share/emscripten NODE_PATH=/usr/share/nodejs
qt_build WebAssembly "$dir" "$jobs" /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
