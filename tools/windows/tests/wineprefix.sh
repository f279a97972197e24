#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The tests' Wine prefix and X server. 'start' makes the prefix afresh (some
# 12 s) and starts an X server of its own for the windows platform, large
# enough for the game at 200 %, with a window manager (openbox) on it, their
# display number and process ids kept beside the prefix; 'end' ends the prefix's Wine server, with every program
# still running in it, then the window manager and the X server by their
# process ids.
#   wineprefix.sh start|end <prefix>
set -euo pipefail
export WINEPREFIX="$2" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
display="$WINEPREFIX.display" pid="$WINEPREFIX.xvfb-pid" wm="$WINEPREFIX.openbox-pid"

stop() {
    timeout 30 wineserver -k 2>/dev/null || true
    if [ -s "$wm" ]; then
        kill "$(cat "$wm")" 2>/dev/null || true
    fi
    if [ -s "$pid" ]; then
        kill "$(cat "$pid")" 2>/dev/null || true
    fi
    rm -f "$pid" "$wm" "$display"
}

case "$1" in
start)
    stop
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    : >"$display"
    setsid Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp 3>"$display" >/dev/null 2>&1 &
    echo $! >"$pid"
    for _ in $(seq 100); do [ -s "$display" ] && break; sleep 0.1; done
    [ -s "$display" ] || { echo "wineprefix: the X server did not start" >&2; exit 1; }
    export DISPLAY=":$(tr -d '\n' <"$display")"
    timeout --kill-after=10 120 wineboot -i
    # A window manager, as every player has: without one, Wine waits for a
    # manager's answer at each window's end (2 s for every program closed).
    setsid openbox --sm-disable >/dev/null 2>&1 &
    echo $! >"$wm"
    timeout 60 wineserver -w
    echo "wine prefix $WINEPREFIX on display $DISPLAY"
    ;;
end)
    stop
    ;;
esac
