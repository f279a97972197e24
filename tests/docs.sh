#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The developers' guide says what the tree does: docs/DEVELOPING.md names
# every test group the build knows (cmake/testing.cmake), every test with the
# group it is in and every test program of tests/ in its index, and every
# package that tools/setup.sh installs in the row of its set; and
# docs/RELIABILITY.md gives the turn-and-move test's tries as its rows do.
# Prints each disagreement and fails if there is one.
#   tests/docs.sh <source folder> <build folder> <ctest> <label>...
set -uo pipefail
export LC_ALL=C # sort and comm must order names alike
src=$1
build=$2
ctest=$3
shift 3
labels=("$@")
guide=$src/docs/DEVELOPING.md
problems=()

# The index of the tests: the rows whose first cell is a name in backticks
# and whose second is one word, the test's group.
indexed=$(sed -n 's/^| `\([^`]*\)` | \([a-z]*\) | .*/\1 \2/p' "$guide" | sort)

# The groups: the table of groups, headed "| label | what its tests do |",
# has a row for each of the build's labels and for no other.
documented=$(awk '/^\| label \| what its tests do \|/ { on = 1; next }
                  on && !/^\|/ { exit }
                  on && /^\| `/ { split($0, c, "`"); print c[2] }' "$guide" | sort)
wanted=$(printf '%s\n' "${labels[@]}" | sort)
[ "$documented" = "$wanted" ] ||
    problems+=("the table of groups names '$(echo $documented)', the build's labels are '$(echo $wanted)'")

# Every test the build registers is in the index with its label, and the
# index holds no test the build does not have.
registered=$(for label in "${labels[@]}"; do
    (cd "$build" && "$ctest" -N -L "^$label\$") | sed -n "s/^ *Test *#[0-9]*: \(.*\)/\1 $label/p"
done | sort)
while read -r line; do
    [ -n "$line" ] && problems+=("the index lacks, or gives another group to, the test and label: $line")
done < <(comm -23 <(echo "$registered") <(echo "$indexed"))
while read -r line; do
    [ -n "$line" ] && problems+=("the index names a test or label the build does not have: $line")
done < <(comm -13 <(echo "$registered") <(echo "$indexed"))

# Every test program of tests/ is in the index, registered or not.
for f in "$src"/tests/tst_*.cpp; do
    name=$(basename "$f" .cpp)
    grep -q "^$name " <<<"$indexed" || problems+=("the index does not name tests/$name.cpp")
done

# Every package of every set of tools/setup.sh is named, as `package`, in the
# row of that set in the guide's table of sets ("| `set` | ...").
while read -r set; do
    row=$(grep "^| \`$set\` |" "$guide")
    [ -n "$row" ] || { problems+=("the table of sets has no row for the set '$set' of tools/setup.sh"); continue; }
    upper=$(tr '[:lower:]' '[:upper:]' <<<"$set")
    packages=$(awk -v set="${upper}_PACKAGES=(" '$1 == set { on = 1; next }
                on && /^\)/ { exit }
                on && /^ *"/ { sub(/^ *"/, ""); print $1 }' "$src/tools/setup.sh")
    for p in $packages; do
        grep -qF "\`$p\`" <<<"$row" || problems+=("the row of the set '$set' does not name the package $p")
    done
done < <(sed -n 's/^\([A-Z]*\)_PACKAGES=($/\1/p' "$src/tools/setup.sh" | tr '[:upper:]' '[:lower:]')

# The reliability notes give the turn-and-move test's tries as the sum of
# its rows' last column ("<< 50;").
tries=$(sed -n '/::turnThenMove_data()/,/^}/s/.*QTest::newRow.*<< \([0-9]*\);$/\1/p' "$src/tests/tst_turnmove.cpp" |
    awk '{ n += $1 } END { print n + 0 }')
grep -q "($tries tries, all seven types)" "$src/docs/RELIABILITY.md" ||
    problems+=("docs/RELIABILITY.md does not give tst_turnmove's $tries tries as '($tries tries, all seven types)'")

if [ ${#problems[@]} -gt 0 ]; then
    echo "docs/DEVELOPING.md or docs/RELIABILITY.md disagrees with the tree:"
    printf '  %s\n' "${problems[@]}"
    exit 1
fi
echo "docs/DEVELOPING.md names every test group, test, test program and package"
