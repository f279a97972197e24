#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installer under Wine, as a player meets it: a silent install puts the
# zip's files under Program Files with Start-menu entries and an uninstall
# key; the installed game starts on the windows platform, takes keys (the
# Options menu by Alt, O, P turns the preview off), ends by File > Exit and
# leaves its settings in the registry; a session's end makes the other build
# save; a silent uninstall removes everything it installed and keeps the
# player's settings.
#   installer.sh <setup.exe> <game.zip> <version>
set -uo pipefail
setup="$1" zipfile="$2" version="$3"
. "$(dirname "$0")/winegame.sh"

dir="$WINEPREFIX/drive_c/Program Files/Kelvarin QX"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Kelvarin QX"
uninstall='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\KelvarinQX'
settings='HKCU\Software\Kelvarin_QX1'
game=""

settle() { timeout 120 wineserver -w; }
# One value of the registry, as 'reg query' shows it, or nothing.
value() { timeout 60 wine reg query "$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v k="$2" '$1 == k { $1 = ""; $2 = ""; sub(/^  /, ""); print }'; }
has_key() { timeout 60 wine reg query "$1" >/dev/null 2>&1; }
end_game() { [ -n "$game" ] && kill "$game" 2>/dev/null; game=""; }
trap end_game EXIT

# Waits at most 60 s for the process $1 to end.
ended() { for _ in $(seq 120); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.5; done; return 1; }
keys() { for k in "$@"; do xdotool key --clearmodifiers "$k"; sleep 0.4; done; }

# Install.
timeout 180 wine "$setup" /S
settle
check "the silent install puts both programs under Program Files" test -f "$dir/kelvarin.exe" -a -f "$dir/kelvarin-1.2.exe"
installed="$(cd "$dir" && find . -type f ! -name uninstall.exe | sed 's|^\./||' | LC_ALL=C sort)"
zipped="$(unzip -Z1 "$zipfile" | grep -v '/$' | sed "s|^kelvarin-qx-$version/||" | LC_ALL=C sort)"
check "the installed files are the zip's files" test "$installed" = "$zipped"
check "the uninstaller is installed" test -f "$dir/uninstall.exe"
for f in "Kelvarin QX.lnk" "Kelvarin QX 1.2.lnk" "Uninstall Kelvarin QX.lnk"; do
    check "the Start menu holds $f" test -f "$menu/$f"
done
check "the uninstall key names the game" test "$(value "$uninstall" DisplayName)" = "Kelvarin QX"
check "the uninstall key gives the version" test "$(value "$uninstall" DisplayVersion)" = "$version"
check "the uninstall key has a silent uninstall" test "$(value "$uninstall" QuietUninstallString)" = '"C:\Program Files\Kelvarin QX\uninstall.exe" /S'

# The installed game: started, a key, File > Exit, the registry read back.
timeout 60 wine reg delete "$settings" /f >/dev/null 2>&1
wine "C:\\Program Files\\Kelvarin QX\\kelvarin.exe" &
game=$!
if id="$(window "Kelvarin QX v1.2.1")"; then
    pass "the installed game shows its window"
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
    sleep 1
    keys alt+o p    # Options > Tetrad Preview: off
    keys alt+f x    # File > Exit
    check "File > Exit ends the game" ended "$game"
    game=""
    settle
else
    fail "the installed game shows its window"
    end_game
fi
check "the first run seeded the registry" test "$(value "$settings\\List" N1)" = "Vesk"
check "the preview turned off by its key is saved" test "$(value "$settings\\Startup" Pre)" = "False"

# A session's end: the earlier build is running, its key is removed from
# outside, and the end of the session makes it save everything again.
wine "C:\\Program Files\\Kelvarin QX\\kelvarin-1.2.exe" &
game=$!
if window "Kelvarin QX v1.2" >/dev/null; then
    timeout 60 wine reg delete "$settings" /f >/dev/null 2>&1
    check "the key is gone while the game runs" test -z "$(value "$settings\\Startup" Pre)"
    timeout 120 wineboot --end-session
    check "the session's end ends the game" ended "$game"
    game=""
    settle
    check "the session's end saved the options" test "$(value "$settings\\Startup" Pre)" = "False"
    check "the session's end saved the table" test "$(value "$settings\\List" S1)" = "25243"
else
    fail "the earlier build shows its window"
    end_game
fi

# Uninstall.
timeout 120 wine "C:\\Program Files\\Kelvarin QX\\uninstall.exe" /S
settle
check "the silent uninstall removes the folder" test ! -e "$dir"
check "the silent uninstall removes the Start-menu entries" test ! -e "$menu"
check "the silent uninstall removes the uninstall key" bash -c "! WINEDEBUG=-all timeout 60 wine reg query '$uninstall' >/dev/null 2>&1"
check "the player's settings stay" has_key "$settings\\Startup"

echo "$failures failed"
[ "$failures" -eq 0 ]
