#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source, build and script file of the tree names its licence in its
# first lines; prints the files that do not and fails if there are any.
set -uo pipefail
cd "$1"
missing=$(find src tests bench tools cmake data .ci -type f \
        \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name '*.py' -o -name '*.cmake' \
           -o -name 'CMakeLists.txt' -o -name '*.in' -o -path '.ci/run' \) -print |
    sort | while read -r f; do
        head -3 "$f" | grep -q 'SPDX-License-Identifier: MIT' || echo "$f"
    done)
for f in CMakeLists.txt Makefile; do
    head -3 "$f" | grep -q 'SPDX-License-Identifier: MIT' || missing+=$'\n'"$f"
done
missing=$(echo "$missing" | sed '/^$/d')
if [ -n "$missing" ]; then
    echo "files without the licence line 'SPDX-License-Identifier: MIT':"
    echo "$missing"
    exit 1
fi
[ -f LICENSE ] && grep -q 'The Kelvarin QX developers' LICENSE || { echo "LICENSE is missing or names no holder"; exit 1; }
echo "every source file names the MIT licence"
