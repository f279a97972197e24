#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds Qt for 64-bit Windows once, from Debian's own source of the Qt the
# host has, into a cache outside the repository:
#   ${XDG_CACHE_HOME:-~/.cache}/kelvarin/qt-<version>-<hash>/prefix
# where <hash> is taken over the configure line (qt-configure.txt) and the
# mingw toolchain file, so that changing either builds a new Qt beside the
# old one. Prints the prefix on its last line. Usage: build-qt.sh [jobs]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
jobs="${1:-$(nproc)}"

version="$(dpkg-query -W -f='${Version}' qt6-base-dev)"   # e.g. 6.4.2+dfsg-10
upstream="${version%%+*}"
upstream="${upstream%%-*}"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelvarin"
hash="$(cat "$here/qt-configure.txt" "$root/cmake/mingw-w64.cmake" | sha256sum | cut -c1-12)"
dir="$cache/qt-$upstream-$hash"
prefix="$dir/prefix"

if [ -f "$dir/done" ] && [ -d "$dir/licences" ]; then
    echo "$prefix"
    exit 0
fi

log() { echo "build-qt: $*" >&2; }
mkdir -p "$cache"

# The source: 'apt-get source' through a sources list, package lists and
# archive cache of our own, so that the system's apt setup stays as it is.
src="$cache/src/qt6-base-$version"
if [ ! -d "$src" ]; then
    log "fetching Debian's source of qt6-base $version"
    apt="$cache/apt"
    mkdir -p "$apt/lists/partial" "$apt/archives/partial" "$cache/src"
    cat >"$apt/sources.list" <<SRC
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
SRC
    aptopts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o "Dir::Etc::SourceParts=$apt/none"
             -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt" -o "Dir::Cache::archives=$apt/archives"
             -o "Debug::NoLocking=1" -o "APT::Sandbox::User=$(id -un)")
    apt-get "${aptopts[@]}" update -qq
    tmp="$(mktemp -d "$cache/src/fetch.XXXXXX")"
    (cd "$tmp" && apt-get "${aptopts[@]}" source -qq "qt6-base=$version" >&2)
    rm -rf "$src"
    mv "$tmp/qt6-base-${version%-*}" "$src"
    rm -rf "$tmp"
fi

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
