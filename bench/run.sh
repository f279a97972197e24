#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The benchmark: builds the release configuration in build/bench, measures
# the game's own program beside the floors (bench/probes.cpp) RUNS times and
# prints one table, each figure's median with its range, the floor's, the
# median of the per-run ratios and the target. Times run under xvfb-run (a
# real X server), instructions under callgrind with the offscreen platform.
#
#   bench/run.sh            RUNS=5 by default; RUNS=1 for a quick look
set -euo pipefail

src=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$src/build/bench}
runs=${RUNS:-5}
gb=$build/bench/kq_gamebench
pb=$build/bench/kq_probe
game=$build/src/app/kelvarin
preload=$build/bench/libkq_firstframe.so

# ---- one phase of one run, inside an X server or offscreen ----------------
# Each program's figures go to $dir/SET.WHO, one "name value" a line.
phase() {
    local name=$1 dir=$2
    mkdir -p "$dir"
    case $name in
    timing)
        # Gravity at levels 0, 10 and 20, the flash and the curtain, each
        # beside two floors of its interval, all at once: a bare precise Qt
        # timer (floor) and a bare kernel timer read in a loop (kfloor). Each
        # gives at least 200 intervals, so that its p99 is not its maximum:
        # level 0 takes 201 ticks of 870 ms, about three minutes.
        local set ms ticks series
        while read -r set ms ticks series; do
            "$pb" timer "$ms" "$ticks" $series >"$dir/$set.floor" 2>/dev/null &
            "$pb" ktimer "$ms" "$ticks" $series >"$dir/$set.kfloor" 2>/dev/null &
        done <<'FLOORS'
grav0 870 201
grav10 170 201
grav20 5 2001
flash 140 232 8
curtain 20 410 41
FLOORS
        "$gb" gravity 0 201 >"$dir/grav0.game" 2>/dev/null &
        "$gb" gravity 10 201 >"$dir/grav10.game" 2>/dev/null &
        "$gb" gravity 20 2001 >"$dir/grav20.game" 2>/dev/null &
        "$gb" flash 29 >"$dir/flash.game" 2>/dev/null &
        "$gb" curtain 10 >"$dir/curtain.game" 2>/dev/null &
        wait
        ;;
    cpu)
        "$gb" cpu 5 >"$dir/cpu.game" 2>/dev/null &
        "$pb" cpu 5 transparent >"$dir/cpu.floor" 2>/dev/null &
        "$pb" cpu 5 opaque >"$dir/cpu.opaque" 2>/dev/null &
        "$gb" idle paused 5 >"$dir/paused.game" 2>/dev/null &
        "$gb" idle between 5 >"$dir/between.game" 2>/dev/null &
        "$gb" idle welcome 5 >"$dir/welcome.game" 2>/dev/null &
        "$pb" idle 5 >"$dir/paused.floor" 2>/dev/null &
        wait
        cp "$dir/paused.floor" "$dir/between.floor"
        cp "$dir/paused.floor" "$dir/welcome.floor"
        ;;
    keys)
        "$gb" keys 100 >"$dir/keys.game" 2>/dev/null
        "$pb" keys 100 >"$dir/keys.floor" 2>/dev/null
        ;;
    startup)
        # The set's name tells the platform: start-x under X, start-off offscreen.
        local set=start-x
        [ "${QT_QPA_PLATFORM:-}" = offscreen ] && set=start-off
        LD_PRELOAD=$preload "$pb" launch "$game" >"$dir/$set.game" 2>/dev/null
        LD_PRELOAD=$preload "$pb" launch "$pb" startup >"$dir/$set.floor" 2>/dev/null
        ;;
    repaint)
        "$gb" steps 200 >"$dir/steps.game" 2>/dev/null
        "$pb" steps 200 drawn >"$dir/steps.floor" 2>/dev/null
        "$pb" steps 200 opaque >"$dir/steps.opaque" 2>/dev/null
        "$gb" play 400 >"$dir/play.game" 2>/dev/null
        awk '$1 == "play.well_px" { print "play.px_max", $2 }' "$dir/play.game" >"$dir/play.floor"
        ;;
    instructions)
        # Per step: 200 counted steps with counting on only for them; to the
        # first frame: everything from the start of the process.
        local cg="valgrind --tool=callgrind --callgrind-out-file"
        $cg="$dir/cg.steps.game" --collect-atstart=no "$gb" steps 200 >/dev/null 2>&1 &
        $cg="$dir/cg.steps.floor" --collect-atstart=no "$pb" steps 200 transparent >/dev/null 2>&1 &
        $cg="$dir/cg.steps.opaque" --collect-atstart=no "$pb" steps 200 opaque >/dev/null 2>&1 &
        $cg="$dir/cg.steps.drawn" --collect-atstart=no "$pb" steps 200 drawn >/dev/null 2>&1 &
        LD_PRELOAD=$preload $cg="$dir/cg.start.game" "$game" >/dev/null 2>&1 &
        LD_PRELOAD=$preload $cg="$dir/cg.start.floor" "$pb" startup >/dev/null 2>&1 &
        LD_PRELOAD=$preload $cg="$dir/cg.start.texts" "$pb" startup texts >/dev/null 2>&1 &
        wait
        for f in "$dir"/cg.*; do
            local n=${f##*/cg.} per=1 key=instr.start
            case $n in steps.*) per=200 key=instr.step ;; esac
            awk -v per=$per -v key=$key '/^totals:/ { print key, $2 / per }' "$f" >"$dir/i${n}"
            rm -f "$f"
        done
        ;;
    esac
}

if [ "${1:-}" = --phase ]; then
    phase "$2" "$3"
    exit 0
fi

command -v xvfb-run >/dev/null || { echo "bench: xvfb-run is missing (package xvfb)" >&2; exit 1; }
command -v dbus-run-session >/dev/null || { echo "bench: dbus-run-session is missing (package dbus-daemon)" >&2; exit 1; }
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target kq_gamebench kq_probe kq_firstframe kelvarin >/dev/null

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The game's program keeps its settings here, not in the user's own.
export XDG_CONFIG_HOME=$out/config
mkdir -p "$XDG_CONFIG_HOME"
xvfb() { xvfb-run -a -s "-screen 0 1280x1024x24" "$@"; }

# One start first, so that every measured start finds the settings written.
xvfb env LD_PRELOAD="$preload" "$pb" launch "$game" >/dev/null 2>&1 || true

# The first frame as the screen shows it (offscreen), compared with the one
# the last bench of this build directory saved.
shot=$build/firstframe.png
frame="first frame: saved as $shot, no earlier one to compare with"
if QT_QPA_PLATFORM=offscreen LD_PRELOAD=$preload KQ_GRAB=$out/firstframe.png "$game" >/dev/null 2>&1; then
    if [ -f "$shot" ]; then
        if cmp -s "$shot" "$out/firstframe.png"; then
            frame="first frame: every pixel the same as the one before ($shot)"
        else
            cp "$shot" "$build/firstframe.before.png"
            frame="first frame: DIFFERS from the one before (now $shot, the one before $build/firstframe.before.png)"
        fi
    fi
    cp "$out/firstframe.png" "$shot"
else
    frame="first frame: could not be saved"
fi

# The machine's load averages over 1, 5 and 15 minutes, as uptime shows them.
load() { uptime | sed 's/.*load average: //'; }
load0=$(load)

for r in $(seq 1 "$runs"); do
    echo "bench: run $r of $runs" >&2
    d=$out/run$r
    xvfb "$0" --phase timing "$d"
    xvfb "$0" --phase cpu "$d"
    xvfb "$0" --phase keys "$d"
    # Each start under X gets a session bus, as a desktop session has. Without
    # one, the first program in each new X server to ask Qt for the bus (a
    # menu bar does, for a global menu) makes the D-Bus library start one for
    # that display (dbus-launch --autolaunch, where it is installed): some
    # 20 ms that the program started first, the game, would pay, and the
    # floor after it not.
    for k in 1 2 3; do
        xvfb dbus-run-session -- "$0" --phase startup "$d.s$k"
        QT_QPA_PLATFORM=offscreen "$0" --phase startup "$d.o$k"
    done
    QT_QPA_PLATFORM=offscreen "$0" --phase repaint "$d"
    if command -v valgrind >/dev/null && [ "$r" -le 3 ]; then
        QT_QPA_PLATFORM=offscreen "$0" --phase instructions "$d"
    fi
done

# All figures as "set who run name value"; the start-ups of one run count as
# separate runs of their own.
for f in "$out"/run*/*.*; do
    run=${f%/*}; run=${run##*/}
    base=${f##*/}
    awk -v set="${base%%.*}" -v who="${base#*.}" -v run="$run" 'NF == 2 { print set, who, run, $1, $2 }' "$f"
done >"$out/all"

nproc_=$(nproc)
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
echo
echo "Machine: $nproc_ processors, $cpu; $(date -u +%Y-%m-%d). Command: make bench (RUNS=$runs)."
echo "Load (uptime) before the runs: $load0; after: $(load)."
echo "The ${frame}."
echo

# Rows: label | set | name | floor's who | target kind | target value | note.
# Kinds: ratio (median of game/floor per run <= value), abs (|game| <= value),
# less (game < floor), none (shown only).
awk -v rows="$src/bench/rows.txt" '
function median(a, n,   i, j, t) {
    for (i = 2; i <= n; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
}
function fmt(v) {
    if (v == "") return "-"
    if (v < 0) return "-" fmt(-v)
    if (v >= 100000) return sprintf("%.3gM", v / 1e6)
    if (v >= 1000) return sprintf("%.0f", v)
    if (v >= 10) return sprintf("%.1f", v)
    if (v >= 0.1) return sprintf("%.2f", v)
    return sprintf("%.3f", v)
}
function stat(set, who, name,   k, n, a, lo, hi) {
    n = 0
    for (k in val) {
        split(k, p, SUBSEP)
        if (p[1] == set && p[2] == who && p[4] == name) { a[++n] = val[k] }
    }
    if (n == 0) return "-"
    lo = a[1]; hi = a[1]
    for (k = 1; k <= n; k++) { if (a[k] < lo) lo = a[k]; if (a[k] > hi) hi = a[k] }
    last = median(a, n)
    return n == 1 || lo == hi ? fmt(last) : fmt(last) " (" fmt(lo) "-" fmt(hi) ")"
}
function ratio(set, who, name,   k, n, a, g, f, r) {
    n = 0
    for (k in val) {
        split(k, p, SUBSEP)
        if (p[1] == set && p[2] == "game" && p[4] == name) {
            f = (set SUBSEP who SUBSEP p[3] SUBSEP name)
            if ((f in val) && val[f] != 0) a[++n] = val[k] / val[f]
        }
    }
    if (n == 0) return ""
    return median(a, n)
}
FNR == NR { val[$1, $2, $3, $4] = $5; next }
/^#/ || NF == 0 { next }
{
    split($0, c, "|")
    label = c[1]; set = c[2]; name = c[3]; fwho = c[4]; kind = c[5]; want = c[6]
    g = stat(set, "game", name); gm = last
    f = fwho == "-" ? "-" : stat(set, fwho, name); fm = last
    r = fwho == "-" ? "" : ratio(set, fwho, name)
    met = ""
    if (g == "-") met = "not measured"
    else if (kind == "ratio") met = (r != "" && r <= want) ? "yes" : "no"
    else if (kind == "abs") met = ((gm < 0 ? -gm : gm) <= want) ? "yes" : "no"
    else if (kind == "less") met = (gm < fm) ? "yes" : "no"
    t = kind == "ratio" ? "<= " want " x" : kind == "abs" ? "<= " want : kind == "less" ? "< floor" : ""
    printf "| %s | %s | %s | %s | %s | %s |\n", label, g, f, r == "" ? "-" : sprintf("%.2f", r), t, met
}
BEGIN {
    print "| figure | game: median (min-max) | floor: median (min-max) | ratio | target | met |"
    print "|---|---|---|---|---|---|"
}
' "$out/all" "$src/bench/rows.txt"
