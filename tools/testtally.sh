#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Counts the tests of several ctest runs, so that 'make test' and 'make
# check' end with one line for all of their runs.
#   tools/testtally.sh run <tally file> <build folder> [ctest arguments...]
#       runs ctest in the build folder, shows its output as it comes, adds
#       "<passed> <failed> <build folder>" to the tally file and exits with
#       ctest's status
#   tools/testtally.sh total <tally file> <name> <runs>
#       prints "<name>: N passed, N failed" for the runs in the tally file,
#       after a line for each of the <runs> runs that never got to its tests;
#       fails if a test failed or a run is missing
set -uo pipefail

case "${1:-}" in
run)
    tally=$2 dir=$3
    shift 3
    log=$(mktemp)
    (cd "$dir" && ctest "$@") 2>&1 | tee "$log"
    status=${PIPESTATUS[0]}
    # "100% tests passed, 0 tests failed out of 23"; nothing when none ran.
    read -r failed total < <(sed -n 's/^.*tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$log" | tail -1)
    rm -f "$log"
    failed=${failed:-0} total=${total:-0}
    [ "$status" -ne 0 ] && [ "$failed" -eq 0 ] && failed=1 # ctest itself failed
    mkdir -p "$(dirname "$tally")"
    echo "$((total - failed)) $failed $dir" >>"$tally"
    exit "$status"
    ;;
total)
    tally=$2 name=$3 runs=$4
    passed=0 failed=0 done=0
    if [ -f "$tally" ]; then
        while read -r p f _; do
            passed=$((passed + p)) failed=$((failed + f)) done=$((done + 1))
        done <"$tally"
    fi
    missing=$((runs - done))
    [ "$missing" -gt 0 ] && echo "$name: $missing of its $runs test runs did not start (see the build's messages above)"
    echo "$name: $passed passed, $failed failed"
    [ "$failed" -eq 0 ] && [ "$missing" -le 0 ]
    ;;
*)
    echo "usage: tools/testtally.sh run <tally> <build folder> [ctest arguments...] | total <tally> <name> <runs>" >&2
    exit 2
    ;;
esac
