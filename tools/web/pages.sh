#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes the static folder a player opens: index.html for the current build
# and kelvarin-1.2.html for the earlier one, each linking to the other, with the
# programs, Qt's loader and the licences. Any static web server serves it
# as it is: it needs no headers of its own.
# Usage: pages.sh <folder> <Qt prefix> <Qt's licences> <programs' folder> <faces list>
#        with KQ_RELEASE and KQ_EARLIER_RELEASE the two builds' numbers
#        pages.sh --floor <folder> <Qt prefix> <program's folder>
#   (the test's floor, the least Qt window, on a page of the same kind)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
floor=0
if [ "$1" = "--floor" ]; then
    floor=1
    shift
    set -- "$1" "$2" "" "$3"
fi
out="$1"
qt="$2"
qtlicences="$3"
bin="$4"
faces="${5:-}"

mkdir -p "$out/licences"
cp "$qt/plugins/platforms/qtloader.js" "$out/"
# page <file> <program> <title> <what this page is> <other page> <what it is>
page() {
    cp "$bin/$2.js" "$bin/$2.wasm" "$out/"
    local bytes
    bytes="$(stat -c %s "$bin/$2.wasm")"
    sed -e "s|@TITLE@|$3|g" -e "s|@PROGRAM@|$2|g" -e "s|@WASMBYTES@|$bytes|g" \
        -e "s|@HERE@|$4|g" -e "s|@OTHERPAGE@|$5|g" -e "s|@OTHER@|$6|g" \
        "$here/page.html.in" >"$out/$1.tmp"
    mv "$out/$1.tmp" "$out/$1"
}
if [ "$floor" = 1 ]; then
    page index.html kq-floor "floor" "The floor." index.html "again"
    exit 0
fi
now="${KQ_RELEASE:?pages.sh: no KQ_RELEASE}" earlier="${KQ_EARLIER_RELEASE:?pages.sh: no KQ_EARLIER_RELEASE}"
page index.html kelvarin "Kelvarin QX v$now" "Build $now." kelvarin-1.2.html "Build $earlier, the earlier one"
page kelvarin-1.2.html kelvarin-1.2 "Kelvarin QX v$earlier" "Build $earlier, the earlier one." index.html "Build $now"

# The licences: Qt, linked into each program, and the faces built into them.
if [ -n "$qtlicences" ]; then
    cp "$qtlicences/LGPL-3.0-only.txt" "$qtlicences/GPL-3.0-only.txt" "$out/licences/"
    cp "$qtlicences/copyright" "$out/licences/Qt-copyright.txt"
fi
# Each family's licence once, named for the family (data/faces.txt).
items=""
seen=" "
while read -r file family licence; do
    case "$file" in "" | "#"*) continue ;; esac
    case "$seen" in *" $family "*) continue ;; esac
    seen="$seen$family "
    cp "$licence" "$out/licences/$family-LICENCE.txt"
    items="$items<li>The face $family, under the licence in <a href=\"$family-LICENCE.txt\">$family-LICENCE.txt</a>.</li>"
done <"$faces"
cat >"$out/licences/index.html" <<HTML
<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>Kelvarin QX: licences</title></head>
<body>
<h1>Kelvarin QX: licences</h1>
<p>The game is under the MIT licence. Each page's program holds:</p>
<ul>
<li>Qt 6.4.2 (qtbase), linked in, under the GNU LGPL 3:
  <a href="LGPL-3.0-only.txt">LGPL-3.0-only.txt</a>, <a href="GPL-3.0-only.txt">GPL-3.0-only.txt</a>,
  <a href="Qt-copyright.txt">Qt-copyright.txt</a>. Its source is Debian's qt6-base 6.4.2.</li>
$items
</ul>
<p><a href="../index.html">Back to the game</a></p>
</body></html>
HTML
