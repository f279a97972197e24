# SPDX-License-Identifier: MIT
# What the builds of Qt for other platforms share, sourced by
# tools/windows/build-qt.sh and tools/web/build-qt.sh: the version of the Qt
# the host has, the cache outside the repository, and the build itself from
# Debian's own source into <dir>/prefix, with the licence texts beside it and
# a 'done' file that makes the next call a cache hit. Each caller names its
# folder by a hash of what makes its Qt (its configure line, its toolchain).

qt_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
qt_version="$(dpkg-query -W -f='${Version}' qt6-base-dev)" # e.g. 6.4.2+dfsg-10
qt_upstream="${qt_version%%+*}"
qt_upstream="${qt_upstream%%-*}"
qt_cache="${XDG_CACHE_HOME:-$HOME/.cache}/kelvarin"

qt_log() { echo "build-qt: $*" >&2; }

# Prints the prefix and ends the script when <dir> holds a finished build.
qt_cached() { # <dir>
    if [ -f "$1/done" ] && [ -d "$1/licences" ]; then
        echo "$1/prefix"
        exit 0
    fi
}

# Empties <dir> for a new build and keeps the configure line beside it.
qt_prepare() { # <dir> <configure line file>
    mkdir -p "$qt_cache"
    rm -rf "$1"
    mkdir -p "$1/build"
    cp "$2" "$1/qt-configure.txt"
}

# Configures, builds and installs Qt into <dir>/prefix for <platform> with
# <toolchain>, then prints the prefix. A failing step shows its log's end.
qt_build() { # <platform> <dir> <jobs> <toolchain file>
    local platform="$1" dir="$2" jobs="$3" toolchain="$4" src start line
    src="$("$qt_root/tools/qt-source.sh" | tail -1)"
    qt_log "building Qt $qt_upstream for $platform in $dir with $jobs jobs (once)"
    read -r -a line <<<"$(tr '\n' ' ' <"$dir/qt-configure.txt")"
    start=$(date +%s)
    (
        cd "$dir/build"
        "$src/configure" "${line[@]}" -prefix "$dir/prefix" -- \
            -G Ninja \
            -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
            -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake >"$dir/configure.log" 2>&1 ||
            { tail -40 "$dir/configure.log" >&2; exit 1; }
        cmake --build . --parallel "$jobs" >"$dir/build.log" 2>&1 || { tail -40 "$dir/build.log" >&2; exit 1; }
        cmake --install . >"$dir/install.log" 2>&1 || { tail -40 "$dir/install.log" >&2; exit 1; }
    )
    rm -rf "$dir/build"
    # The licence texts shipped beside the game, which carries Qt.
    mkdir -p "$dir/licences"
    cp "$src/LICENSES/LGPL-3.0-only.txt" "$src/LICENSES/GPL-3.0-only.txt" "$src/debian/copyright" "$dir/licences/"
    echo "$(($(date +%s) - start)) s with $jobs jobs" >"$dir/done"
    qt_log "Qt for $platform built in $(cat "$dir/done"): $dir/prefix"
    echo "$dir/prefix"
}
