# SPDX-License-Identifier: MIT
# What the scripts that play the game under Wine share, sourced by each:
# the prefix's environment on the tests' X server, the PASS/FAIL lines and
# their count, and the wait for a window.
: "${WINEPREFIX:?no WINEPREFIX}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export DISPLAY=":$(tr -d '\n' <"$WINEPREFIX.display")"
# The windows platform, as a player has it, not the tests' offscreen one.
unset WINEQT_QPA_PLATFORM

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "PASS: $*"; }
check() { local what="$1"; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }

# Waits for the visible window named $1, at most $2 seconds (60); prints its id.
window() {
    local tries=$((${2:-60} * 10)) id
    for _ in $(seq "$tries"); do
        id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)"
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
