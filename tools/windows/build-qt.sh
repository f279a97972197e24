#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Qt for 64-bit Windows once, from Debian's own source of the Qt the
# host has, into a cache outside the repository:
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
root="$(cd "$here/../.." && pwd)"
jobs="${1:-$(nproc)}"
again="${2:+-again}"

version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"   # e.g. 6.4.2+dfsg-10
upstream="${version%%+*}"
upstream="${upstream%%-*}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelvarin"
hash="$(cat "$here/qt-configure.txt" "$root/cmake/mingw-w64.cmake" | sha256sum | cut -c1-12)"
dir="$cache/qt-$upstream-$hash$again"
prefix="$dir/prefix"

if [ -f "$dir/done" ] && [ -d "$dir/licences" ]; then
    echo "$prefix"
    exit 0
fi

log() { echo "build-qt: $*" >&2; }
mkdir -p "$cache"

# The source: Debian's, fetched once beside the cache.
src="$("$root/tools/qt-source.sh" | tail -1)"

log "building Qt $upstream for Windows in $dir with $jobs jobs (once; some 3,000 processor-seconds)"
rm -rf "$dir"
mkdir -p "$dir/build"
# Qt's generated toolchain file loads this one: keep a copy beside the
# prefix, so that the cache does not depend on where the repository lies.
cp "$root/cmake/mingw-w64.cmake" "$dir/mingw-w64.cmake"
cp "$here/qt-configure.txt" "$dir/qt-configure.txt"
read -r -a line <<<"$(tr '\n' ' ' <"$here/qt-configure.txt")"
start=$(date +%s)
(
    cd "$dir/build"
    "$src/configure" "${line[@]}" -prefix "$prefix" -- \
        -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$dir/mingw-w64.cmake" \
        -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$dir/configure.log" 2>&1 ||
        { tail -40 "$dir/configure.log" >&2; exit 1; }
    cmake --build . --parallel "$jobs" >"$dir/build.log" 2>&1 || { tail -40 "$dir/build.log" >&2; exit 1; }
    cmake --install . >"$dir/install.log" 2>&1 || { tail -40 "$dir/install.log" >&2; exit 1; }
)
rm -rf "$dir/build"
# The licence texts the deployed folder ships beside Qt's DLLs.
mkdir -p "$dir/licences"
cp "$src/LICENSES/LGPL-3.0-only.txt" "$src/LICENSES/GPL-3.0-only.txt" "$src/debian/copyright" "$dir/licences/"
echo "$(( $(date +%s) - start )) s with $jobs jobs" >"$dir/done"
log "Qt for Windows built in $(cat "$dir/done"): $prefix"
echo "$prefix"
