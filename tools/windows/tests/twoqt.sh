#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installer and the zip are the same bytes whichever fresh build of Qt
# made them: the game is built a second time, in a folder of its own, on the
# second Qt that 'tools/windows/build-qt.sh <jobs> again' builds beside the
# first, and its installer and zip are compared byte for byte with this
# build's. Without that second Qt in the cache the test is skipped.
#   twoqt.sh <source> <Qt prefix> <host icons> <host build> <setup.exe> <game.zip>
set -uo pipefail
src="$1" qt="$2" icons="$3" host="$4" setup="$5" zipfile="$6"
again="${qt%/prefix}-again"
if [ ! -f "$again/done" ]; then
    echo "SKIP: no second Qt in $again; make one with: tools/windows/build-qt.sh 8 again"
    exit 77
fi
work="$(dirname "$setup")/twoqt"
cmake -S "$src" -B "$work" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$again/prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DKQ_QT_LICENCES="$again/licences" -DKQ_HOST_ICONS="$icons" -DKQ_HOST_BUILD="$host" >"$work.log" 2>&1 &&
    cmake --build "$work" -j "${KQ_JOBS:-4}" --target installer >>"$work.log" 2>&1 ||
    { tail -30 "$work.log"; echo "FAIL: the build on the second Qt"; exit 1; }
failures=0
for f in "$setup" "$zipfile"; do
    other="$work/$(basename "$f")"
    if cmp -s "$f" "$other"; then
        echo "PASS: $(basename "$f") is the same $(stat -c %s "$f") bytes from either Qt"
    else
        echo "FAIL: $(basename "$f") differs in $(cmp -l "$f" "$other" 2>/dev/null | wc -l) bytes between the two Qt builds"
        failures=$((failures + 1))
    fi
done
echo "$((2 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
