#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Lays out the C++ sources as .clang-format says, with Debian 12's
# clang-format (version 14), or with --check names each file it would change
# and fails if there is one ('make test' installs that clang-format).
#   tools/format.sh [--check] [<source folder>]
set -euo pipefail

check=0
if [ "${1:-}" = --check ]; then
    check=1
    shift
fi
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
wanted=14

version=$(clang-format --version 2>/dev/null | sed -n 's/.*version \([0-9]*\)\..*/\1/p')
if [ "$version" != "$wanted" ]; then
    # Another version lays out some lines otherwise: the check says nothing
    # then (status 77, which the test takes as skipped), and no file is changed.
    echo "format: clang-format $wanted is the one the layout is pinned to; found ${version:-none}" >&2
    [ "$check" = 1 ] && exit 77
    exit 1
fi

cd "$root"
mapfile -t files < <(find src tests bench tools \( -name '*.cpp' -o -name '*.h' \) -type f | sort)
if [ "$check" = 0 ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
changed=()
for f in "${files[@]}"; do
    clang-format --dry-run -Werror "$f" >/dev/null 2>&1 || changed+=("$f")
done
if [ ${#changed[@]} -ne 0 ]; then
    echo "format: 'make format' would change ${#changed[@]} of ${#files[@]} files:" >&2
    printf '  %s\n' "${changed[@]}" >&2
    exit 1
fi
echo "format: all ${#files[@]} files are laid out as .clang-format says"
