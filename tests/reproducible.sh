#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Two packings of one commit give the same bytes: clones the source tree's
# last commit into two folders of different names, runs 'make package' in
# one and, some seconds later, in the other, and compares the two .deb files
# byte for byte. Changes not yet committed are not in the clones.
#   tests/reproducible.sh <source tree> <scratch folder>
# Exit status 77 (skipped) where the tree is not a git checkout or the
# package cannot be made here.
set -uo pipefail

src=$1
scratch=$2
jobs=${KQ_REPRODUCIBLE_JOBS:-8}

for tool in git dpkg-deb dpkg-shlibdeps cmp; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done
commit=$(git -C "$src" rev-parse --verify -q HEAD) || { echo "skipped: $src is not a git checkout"; exit 77; }

rm -rf "$scratch"
mkdir -p "$scratch"
# The packing must not see the make or the install of whoever runs the test.
unset MAKEFLAGS MFLAGS MAKELEVEL DESTDIR SOURCE_DATE_EPOCH

pack() { # <folder>
    git clone -q --no-checkout "$src" "$1" && git -C "$1" checkout -q "$commit" || return 1
    make -C "$1" --no-print-directory package JOBS="$jobs" >"$1.log" 2>&1 || { cat "$1.log"; return 1; }
}

pack "$scratch/first" || { echo "make package failed in the first clone"; exit 1; }
# Time enough for every time stamp of the second build to differ.
sleep 2
pack "$scratch/second-clone" || { echo "make package failed in the second clone"; exit 1; }

debs=()
for dir in first second-clone; do
    deb=("$scratch/$dir"/build/release/*.deb)
    [ ${#deb[@]} -eq 1 ] && [ -f "${deb[0]}" ] || { echo "no single package in $dir/build/release"; exit 1; }
    debs+=("${deb[0]}")
done
if cmp -s "${debs[0]}" "${debs[1]}"; then
    echo "the packages of commit $commit are byte-identical: $(basename "${debs[0]}"), $(stat -c %s "${debs[0]}") bytes"
    exit 0
fi

echo "the packages of commit $commit differ: ${debs[0]} ${debs[1]}"
for i in 0 1; do
    mkdir -p "$scratch/unpacked$i"
    (cd "$scratch/unpacked$i" && ar x "${debs[$i]}" && ar tv "${debs[$i]}" >members.txt &&
        tar tvf data.tar.* >data.txt && tar tvf control.tar.* >control.txt && mkdir root && tar xf data.tar.* -C root)
done
diff -r "$scratch/unpacked0" "$scratch/unpacked1" | head -40
exit 1
