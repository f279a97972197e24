#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How long File > Exit takes under Wine on the windows platform, with a window
# manager as players have: the game (which saves everything as it ends) and
# the floor, a bare Qt window with the same menu bar on the same Qt. Each is
# started RUNS times (7); a run is the time from the key that chooses Exit to
# the end of the process. The medians are printed, and the game's must be
# within 1.2 times the floor's.
#   exittime.sh <game.exe> <floor.exe>
set -uo pipefail
game="$1" floor="$2"
. "$(dirname "$0")/winegame.sh"
runs="${RUNS:-7}"

# One run: milliseconds from the Exit key to the end of the process. It runs
# in a subshell of its caller, so it ends its own program when it gives up.
exit_ms() { # <program> <window title>
    local pid
    wine "$1" &
    pid=$!
    local id
    id="$(window "$2")" || { echo "exittime: no window '$2'" >&2; kill "$pid" 2>/dev/null; return 1; }
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
    sleep 1
    xdotool key --clearmodifiers alt+f
    sleep 0.5
    local start end
    start=$(date +%s%N)
    xdotool key --clearmodifiers x
    for _ in $(seq 3000); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.01
    done
    end=$(date +%s%N)
    kill -0 "$pid" 2>/dev/null && { echo "exittime: '$2' did not end" >&2; kill "$pid" 2>/dev/null; return 1; }
    timeout 60 wineserver -w
    echo $(((end - start) / 1000000))
}

median() { tr ' ' '\n' | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

declare -A times=()
for what in game floor; do
    all=""
    for _ in $(seq "$runs"); do
        if [ "$what" = game ]; then t="$(exit_ms "$game" "Kelvarin QX v1.2.1")"; else t="$(exit_ms "$floor" "Exit floor")"; fi
        [ -n "$t" ] || { echo "FAIL: the $what did not run to its end"; exit 1; }
        all="$all $t"
    done
    times[$what]="$(echo $all | median)"
    echo "$what: File > Exit to the process's end, ms:$all; median ${times[$what]}"
done
ratio="$(awk -v g="${times[game]}" -v f="${times[floor]}" 'BEGIN { printf "%.2f", g / f }')"
echo "the game's exit is $ratio times the floor's"
if awk -v r="$ratio" 'BEGIN { exit !(r <= 1.2) }'; then
    echo "1 passed, 0 failed"
else
    echo "FAIL: more than 1.2 times the floor"
    echo "0 passed, 1 failed"
    exit 1
fi
