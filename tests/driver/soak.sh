#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A long run of the random driver: the events are shared out over parallel
# processes, each with a seed of its own, as are the events of the frame
# check, whose window paints as it plays and has every frame compared with
# the game's state; one more process plays a single window through many
# games, and the figures are summed at the end.
#   tests/driver/soak.sh <build dir> <events> <first seed> <processes> <games of the one window> [<frame events>]
# Sanitizer reports are counted from the processes' output; any report or
# violation makes the run fail.
set -uo pipefail

dir=$1
events=$2
seed=$3
procs=$4
soakgames=$5
frameevents=${6:-200000}
per=$(( (events + procs - 1) / procs ))
perframes=$(( (frameevents + procs - 1) / procs ))
# A soak outlasts Qt Test's five minutes a test function; give it hours.
export QTEST_FUNCTION_TIMEOUT=$((6 * 3600 * 1000))
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

echo "soak: $events events in $procs processes (seeds $seed to $((seed + procs - 1))), $frameevents events with" \
    "every frame checked in $procs more, and one window for $soakgames games"
for i in $(seq 0 $((procs - 1))); do
    (
        cd "$dir" && QT_QPA_PLATFORM=offscreen KQ_DRIVER_EVENTS=$per KQ_DRIVER_GAMES=0 KQ_DRIVER_SEED=$((seed + i)) \
            ./tests/tst_driver randomSessions >"$logs/run$i.log" 2>&1
        echo $? >"$logs/run$i.rc"
    ) &
    (
        cd "$dir" && QT_QPA_PLATFORM=offscreen KQ_DRIVER_FRAME_EVENTS=$perframes KQ_DRIVER_SEED=$((seed + i)) \
            KQ_DRIVER_PICTURES="$dir/soak-pictures" ./tests/tst_driver framesShowWhatTheGameHolds >"$logs/frames$i.log" 2>&1
        echo $? >"$logs/frames$i.rc"
    ) &
done
(
    cd "$dir" && QT_QPA_PLATFORM=offscreen KQ_DRIVER_SEED=$seed KQ_DRIVER_SOAK_GAMES=$soakgames \
        ./tests/tst_driver thousandGamesKeepMemoryFlat >"$logs/window.log" 2>&1
    echo $? >"$logs/window.rc"
) &
wait

sum() { # field name, lines
    grep -ho "[0-9]* $1" "${@:2}" 2>/dev/null | awk '{ n += $1 } END { print n + 0 }'
}
lines=("$logs"/run*.log)
failed=0
for f in "$logs"/*.rc; do
    [ "$(cat "$f")" = 0 ] || failed=$((failed + 1))
done
reports=$(cat "$logs"/*.log | grep -cE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:')
grep -h "driver: \|FAIL!\|KQ_DRIVER_REPLAY\|ERROR: \|runtime error:" "$logs"/*.log | sed 's/^QINFO  : TestDriver::[a-zA-Z]*() //'
echo "soak: $(sum 'events' "${lines[@]}") events, $(sum 'games played' "${lines[@]}") games played to their end," \
    "$(sum 'rows cleared' "${lines[@]}") rows cleared, $(sum 'violations' "$logs"/*.log) violations," \
    "$reports sanitizer reports, $failed of $((2 * procs + 1)) processes failed"
frames=("$logs"/frames*.log)
levels=$(grep -ho 'at levels [0-9 ]*' "${frames[@]}" 2>/dev/null | tr ' ' '\n' | grep -x '[0-9]*' | sort -nu | tr '\n' ' ')
echo "soak: frame check: $(sum 'events' "${frames[@]}") events, $(sum 'frames compared' "${frames[@]}") frames compared" \
    "with the game's state ($(sum 'in kelvarin-1.2' "${frames[@]}") in kelvarin-1.2, $(sum 'with the' "${frames[@]}")" \
    "with the flash off), at levels ${levels:-none}, $(sum 'games played' "${frames[@]}") games played to their end"
if [ "$failed" != 0 ] || [ "$reports" != 0 ]; then
    # Keep the processes' output for a look at the failure.
    rm -rf "$dir/soak-logs" && cp -r "$logs" "$dir/soak-logs"
    echo "soak: the processes' output is in $dir/soak-logs"
    exit 1
fi
