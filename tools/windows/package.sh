#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The installer and the zip of the deployed folder, both the same bytes from
# the same folder: every file gets the package's time (tools/packtime.sh: the
# last commit's, unless SOURCE_DATE_EPOCH gives one) and the zip lists them in
# sorted order.
# Usage: package.sh <folder> <icon.ico> <version> <setup.exe> <game.zip>
set -euo pipefail
deploy="$(cd "$1" && pwd)" ico="$2" version="$3" setup="$4" zipfile="$5"
here="$(cd "$(dirname "$0")" && pwd)"
epoch="$("$here/../packtime.sh")"
work="$(dirname "$setup")/nsis"
rm -rf "$work"
mkdir -p "$work"

find "$deploy" -exec touch -h -d "@$epoch" {} +

# The lists of the folder for the installer: one File and one Delete per file,
# folders made on the way in and removed, deepest first, on the way out.
(
    cd "$deploy"
    echo 'SetOutPath "$INSTDIR"' >"$work/files.nsh"
    : >"$work/deletes.nsh"
    find . -type d ! -name . | LC_ALL=C sort | while read -r d; do
        w="${d#./}"; w="${w//\//\\}"
        echo "SetOutPath \"\$INSTDIR\\$w\"" >>"$work/files.nsh"
        find "$d" -maxdepth 1 -type f | LC_ALL=C sort | while read -r f; do
            echo "File \"$deploy/${f#./}\"" >>"$work/files.nsh"
        done
    done
    echo 'SetOutPath "$INSTDIR"' >>"$work/files.nsh"
    find . -maxdepth 1 -type f | LC_ALL=C sort | while read -r f; do
        echo "File \"$deploy/${f#./}\"" >>"$work/files.nsh"
    done
    find . -type f | LC_ALL=C sort | while read -r f; do
        w="${f#./}"; w="${w//\//\\}"
        echo "Delete \"\$INSTDIR\\$w\"" >>"$work/deletes.nsh"
    done
    find . -type d ! -name . | LC_ALL=C sort -r | while read -r d; do
        w="${d#./}"; w="${w//\//\\}"
        echo "RMDir \"\$INSTDIR\\$w\"" >>"$work/deletes.nsh"
    done
)
size=$(du -sk --apparent-size "$deploy" | cut -f1)

makensis -V2 -INPUTCHARSET UTF8 \
    "-DVERSION=$version" "-DDEPLOY=$deploy" "-DICON=$(cd "$(dirname "$ico")" && pwd)/$(basename "$ico")" \
    "-DFILES=$work/files.nsh" "-DDELETES=$work/deletes.nsh" "-DSIZE=$size" \
    "-DOUTFILE=$(cd "$(dirname "$setup")" && pwd)/$(basename "$setup")" \
    "$here/kelvarin-qx.nsi"

# The zip: one folder named after the game and its version.
top="kelvarin-qx-$version"
stage="$work/zip"
mkdir -p "$stage"
cp -a "$deploy" "$stage/$top"
find "$stage" -exec touch -h -d "@$epoch" {} +
rm -f "$zipfile"
zipfile="$(cd "$(dirname "$zipfile")" && pwd)/$(basename "$zipfile")"
(cd "$stage" && find "$top" | LC_ALL=C sort | TZ=UTC zip -q -X -D -9 "$zipfile" -@)
