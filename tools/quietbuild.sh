#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds targets of a build folder in a few lines: one to say what is built,
# the progress counting up in place on a terminal, and the compiler's own
# words (warnings, errors) in full. Make's directory lines and the steps of a
# build that has nothing to do are left out.
#   tools/quietbuild.sh <build folder> <jobs> <target>...
set -uo pipefail

dir=$1
jobs=$2
shift 2

echo "building $* in $dir"
tty=0
[ -t 1 ] && tty=1
# Plain text to read: make tells the build it writes to a terminal, and the
# build would colour its lines.
unset MAKE_TERMOUT MAKE_TERMERR
cmake --build "$dir" -j "$jobs" --target "$@" 2>&1 | awk -v tty="$tty" '
    /^g?make(\[[0-9]+\])?: (Entering|Leaving) directory/ { next }
    /^\[ *[0-9]+%\] (Built target|Automatic MOC|Automatic RCC)/ { next }
    /^\[ *[0-9]+%\]/ {
        if (tty) { printf "\r\033[K%s", substr($0, 1, 100); shown = 1 }
        next
    }
    {
        if (shown) { printf "\r\033[K"; shown = 0 }
        print
        fflush()
    }
    END { if (shown) printf "\r\033[K" }'
status=${PIPESTATUS[0]}
if [ "$status" -ne 0 ]; then
    echo "the build failed (cmake --build $dir, status $status)" >&2
    exit "$status"
fi
