#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine for ctest (its CROSSCOMPILING_EMULATOR):
#   wine-run.sh <program.exe> [arguments]
# in the Wine prefix WINEPREFIX, with the Qt and compiler DLL folders on
# WINEPATH. Wine keeps no variable starting with QT_ for the program, so the
# platform goes as WINEQT_QPA_PLATFORM: offscreen, or with KQ_WINE_PLATFORM=
# windows the real windows platform, on the tests' X server (its display
# number in <prefix>.display, see tests/wineprefix.sh).
# A Qt Test writes its plain results to a file, which is then printed: under
# Wine a windowed program has no console for them. The run is bounded
# (KQ_WINE_TIMEOUT seconds, 600 by default) and is its own process group.
set -uo pipefail
: "${WINEPREFIX:?wine-run.sh: no WINEPREFIX}"
export WINEDEBUG="${WINEDEBUG:--all}" WINEDLLOVERRIDES="mscoree,mshtml="
program="$1"
shift
platform="${KQ_WINE_PLATFORM:-offscreen}"
export WINEQT_QPA_PLATFORM="$platform"

result=""
args=("$@")
if [[ "$(basename "$program")" == tst_* ]]; then
    result="$(mktemp "${TMPDIR:-/tmp}/kq-wine.XXXXXX")"
    args+=(-o "Z:${result//\//\\},txt")
fi
if [ -s "$WINEPREFIX.display" ]; then
    export DISPLAY=":$(tr -d '\n' <"$WINEPREFIX.display")"
fi
timeout --kill-after=10 "${KQ_WINE_TIMEOUT:-600}" wine "$program" "${args[@]}"
status=$?
if [ -n "$result" ]; then
    # The results arrive with Windows line ends.
    tr -d '\r' <"$result"
    rm -f "$result"
fi
exit $status
