#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a command with the Wine prefix's display setting at <dpi> dots an inch
# (96 is 100 %, 144 is 150 %, 192 is 200 %), as a player sets Windows'
# scaling, and puts 96 back afterwards, whatever the command's end. Wine's
# desktop reads the setting as it starts, so the prefix's server is let end
# after each change: nothing else may run in the prefix meanwhile (the test
# runs alone).
#   logpixels.sh <dpi> <command>...
set -uo pipefail
: "${WINEPREFIX:?logpixels.sh: no WINEPREFIX}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# On the tests' X server, as every program of the prefix: a Wine program
# started without it leaves the prefix a desktop that cannot make windows.
export DISPLAY=":$(tr -d '\n' <"$WINEPREFIX.display")"
dpi="$1"
shift
# Where Wine's own settings dialog keeps it.
set_dpi() {
    timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
    timeout 60 wineserver -w
}
trap 'set_dpi 96' EXIT
set_dpi "$dpi"
"$@"
