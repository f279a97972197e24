#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark's figures that do not depend on the machine's speed, checked
# against their floors measured the same way in the same build:
#
#   gate.sh repaint GAMEBENCH PROBE
#       pixels repainted per gravity step <= 1.7 x one widget repainting the
#       union of the piece's old and new rectangles, and no tick of play
#       (locks and new pieces included) repaints the whole well
#   gate.sh instructions GAMEBENCH PROBE
#       instructions per gravity step <= 1.5 x a sprite widget drawn like the
#       game's, counted by callgrind; skipped (77) where valgrind is missing
#
# A ratio may exceed its limit by 2 %: callgrind's counts repeat within a few
# tenths of a per cent, and the pixel counts exactly.
set -euo pipefail

mode=$1 gb=$2 pb=$3
tolerance=1.02
steps=200

figure() { awk -v k="$1" '$1 == k { print $2 }'; }

# check LABEL GAME FLOOR LIMIT: passes when GAME / FLOOR <= LIMIT x tolerance.
check() {
    awk -v l="$1" -v g="$2" -v f="$3" -v m="$4" -v t="$tolerance" 'BEGIN {
        if (!(g > 0) || !(f > 0)) { printf "%s: nothing measured (game %s, floor %s)\n", l, g, f; exit 1 }
        r = g / f
        printf "%s: game %.0f, floor %.0f, ratio %.3f, limit %.2f\n", l, g, f, r, m
        exit !(r <= m * t)
    }'
}

# counted OUTPUT: the harness must have counted every step it was asked for.
counted() {
    local n
    n=$(figure steps.steps <<<"$1")
    [ "$n" = "$steps" ] || { echo "expected $steps counted steps, got '${n}'"; exit 1; }
}

case $mode in
repaint)
    game=$("$gb" steps $steps 2>/dev/null)
    floor=$("$pb" steps $steps drawn 2>/dev/null)
    counted "$game"
    counted "$floor"
    check "pixels repainted per gravity step" "$(figure steps.px_per_step <<<"$game")" \
        "$(figure steps.px_per_step <<<"$floor")" 1.7
    play=$("$gb" play 400 2>/dev/null)
    awk -v m="$(figure play.px_max <<<"$play")" -v w="$(figure play.well_px <<<"$play")" 'BEGIN {
        printf "largest repaint of a tick of play: %.0f pixels, the whole well %.0f\n", m, w
        exit !(m > 0 && m < w)
    }'
    ;;
instructions)
    command -v valgrind >/dev/null || { echo "valgrind is not installed: not checked"; exit 77; }
    tmp=$(mktemp -d)
    trap 'rm -rf "$tmp"' EXIT
    cg() { valgrind --tool=callgrind --collect-atstart=no --callgrind-out-file="$1" "${@:2}" 2>/dev/null; }
    cg "$tmp/game" "$gb" steps $steps >"$tmp/game.out" &
    cg "$tmp/floor" "$pb" steps $steps transparent >"$tmp/floor.out" &
    wait
    counted "$(cat "$tmp/game.out")"
    counted "$(cat "$tmp/floor.out")"
    per() { awk -v n=$steps '/^totals:/ { print $2 / n }' "$1"; }
    check "instructions per gravity step" "$(per "$tmp/game")" "$(per "$tmp/floor")" 1.5
    ;;
*)
    echo "usage: gate.sh repaint|instructions GAMEBENCH PROBE" >&2
    exit 2
    ;;
esac
