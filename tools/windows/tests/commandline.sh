#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The deployed programs' command line as a Windows player meets it: with a
# pipe for its output (a console's redirection) --version and --help answer
# there, --help naming the registry key and no Linux file; a wrong option is
# refused on standard error with status 2; started with no handles at all, as
# from the desktop, --help shows a box, which Enter closes.
#   commandline.sh <folder with kelvarin.exe and kelvarin-1.2.exe> <version>
set -uo pipefail
dir="$1" version="$2"
. "$(dirname "$0")/winegame.sh"
run() { timeout 60 wine "$@" 2>/tmp/kq-cl-err.$$ | tr -d '\r'; }

check "--version answers on the pipe" test "$(run "$dir/kelvarin.exe" --version)" = "kelvarin $version"
check "the earlier build's --version" test "$(run "$dir/kelvarin-1.2.exe" --version)" = "kelvarin-1.2 1.2"
help="$(run "$dir/kelvarin.exe" --help)"
check "--help starts with the usage" test "$(head -n 1 <<<"$help")" = "Usage: kelvarin [options]"
check "--help names the registry key" grep -qx '  HKEY_CURRENT_USER\\Software\\Kelvarin_QX1' <<<"$help"
check "--help names no Linux file or display" bash -c '! grep -qE "XDG_CONFIG_HOME|\.conf|DISPLAY" <<<"$1"' _ "$help"
out="$(timeout 60 wine "$dir/kelvarin.exe" --frobnicate 2>/tmp/kq-cl-err.$$)"
status=$?
check "a wrong option ends with status 2" test "$status" -eq 2
check "a wrong option is refused on standard error alone" test -z "$out" -a "$(head -n 1 /tmp/kq-cl-err.$$ | tr -d '\r')" = "kelvarin: unknown option 'frobnicate'"
rm -f /tmp/kq-cl-err.$$

# From the desktop: no standard handles and no console to attach to.
wine "$dir/kelvarin.exe" --help </dev/null >&- 2>&- &
pid=$!
id="$(window kelvarin)"
check "started from the desktop, --help shows a box" test -n "$id"
if [ -n "$id" ]; then
    xdotool windowactivate --sync "$id" 2>/dev/null || xdotool windowfocus --sync "$id"
    xdotool key --clearmodifiers Return
fi
for _ in $(seq 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
if kill -0 "$pid" 2>/dev/null; then
    fail "Enter closes the box and the program ends"
    kill "$pid" 2>/dev/null
else
    wait "$pid"
    check "Enter closes the box and the program ends with status 0" test $? -eq 0
fi
echo "$((9 - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
