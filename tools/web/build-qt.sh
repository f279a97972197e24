#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Qt for WebAssembly (the build without threads) once, from Debian's
# own source of the Qt the host has, into a cache outside the repository:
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
root="$(cd "$here/../.." && pwd)"
jobs="${1:-$(nproc)}"

version="$(dpkg-query -W -f='${Version}' qt6-base-dev)" # e.g. 6.4.2+dfsg-10
upstream="${version%%+*}"
upstream="${upstream%%-*}"
emver="$(dpkg-query -W -f='${Version}' emscripten)"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelvarin"
hash="$( (cat "$here/qt-configure.txt"; echo "emscripten $emver") | sha256sum | cut -c1-12)"
dir="$cache/qt-$upstream-wasm-$hash"
prefix="$dir/prefix"

if [ -f "$dir/done" ] && [ -d "$dir/licences" ]; then
    echo "$prefix"
    exit 0
fi

log() { echo "build-qt: $*" >&2; }
mkdir -p "$cache"

# The source: Debian's, fetched once beside the cache.
src="$("$root/tools/qt-source.sh" | tail -1)"

log "building Qt $upstream for WebAssembly in $dir with $jobs jobs (once; some 800 processor-seconds)"
rm -rf "$dir"
mkdir -p "$dir/build"
cp "$here/qt-configure.txt" "$dir/qt-configure.txt"
EMSDK="$("$here/emsdk.sh" "$dir/emsdk")"
export EMSDK EMSCRIPTEN=/usr/share/emscripten NODE_PATH=/usr/share/nodejs
read -r -a line <<<"$(tr '\n' ' ' <"$here/qt-configure.txt")"
start=$(date +%s)
(
    cd "$dir/build"
    "$src/configure" "${line[@]}" -prefix "$prefix" -- \
        -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$dir/configure.log" 2>&1 ||
        { tail -40 "$dir/configure.log" >&2; exit 1; }
    cmake --build . --parallel "$jobs" >"$dir/build.log" 2>&1 || { tail -40 "$dir/build.log" >&2; exit 1; }
    cmake --install . >"$dir/install.log" 2>&1 || { tail -40 "$dir/install.log" >&2; exit 1; }
)
rm -rf "$dir/build"
# The licence texts the pages ship beside the program (Qt is linked in).
mkdir -p "$dir/licences"
cp "$src/LICENSES/LGPL-3.0-only.txt" "$src/LICENSES/GPL-3.0-only.txt" "$src/debian/copyright" "$dir/licences/"
echo "$(($(date +%s) - start)) s with $jobs jobs" >"$dir/done"
log "Qt for WebAssembly built in $(cat "$dir/done"): $prefix"
echo "$prefix"
