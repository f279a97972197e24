#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the folder a Windows player gets: the two programs, every DLL they
# load that Windows itself does not have (Qt's and the compiler's, found by
# walking the programs' imports), the windows platform plugin, the faces the
# game brings along with their licences, and the licences of everything
# shipped. Usage: deploy.sh <Qt prefix> <Qt's licences> <folder> <program.exe>...
set -euo pipefail
qt="$1" qtlic="$2" out="$3"
shift 3
src="$(cd "$(dirname "$0")/../.." && pwd)"
objdump=x86_64-w64-mingw32-objdump
# Where the DLLs come from: Qt's, then the compiler's runtime (posix threads).
search=("$qt/bin" "$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")" /usr/x86_64-w64-mingw32/lib)

rm -rf "$out"
mkdir -p "$out/platforms" "$out/fonts" "$out/licences"
for p in "$@"; do cp "$p" "$out/"; done
cp "$qt/plugins/platforms/qwindows.dll" "$out/platforms/"

# The imports of every PE file in the folder, followed until nothing new
# turns up; a DLL found in none of the search folders is Windows' own.
declare -A seen=()
queue=("$out"/*.exe "$out/platforms/qwindows.dll")
while [ ${#queue[@]} -gt 0 ]; do
    f="${queue[0]}"
    queue=("${queue[@]:1}")
    while read -r dll; do
        key="${dll,,}"
        [ -n "${seen[$key]:-}" ] && continue
        seen[$key]=1
        for d in "${search[@]}"; do
            if [ -f "$d/$dll" ]; then
                cp "$d/$dll" "$out/"
                queue+=("$out/$dll")
                break
            fi
        done
    done < <("$objdump" -p "$f" | sed -n 's/^\s*DLL Name: //p')
done

# Without the debugging sections, which a player's game never reads (the
# compiler's libstdc++ alone carries 20 MB of them). strip stamps each file
# with the time it ran, unless SOURCE_DATE_EPOCH gives one: the package's.
SOURCE_DATE_EPOCH="$("$src/tools/packtime.sh")"
export SOURCE_DATE_EPOCH
find "$out" -name '*.dll' -exec x86_64-w64-mingw32-strip --strip-debug {} +
find "$out" -name '*.exe' -exec x86_64-w64-mingw32-strip --strip-all {} +

# The faces the game brings along, with their licences (data/faces.txt).
while read -r face name licence; do
    [[ -z "$face" || "$face" == \#* ]] && continue
    cp "$face" "$out/fonts/"
    cp "$licence" "$out/fonts/$name-LICENCE.txt"
done <"$src/data/faces.txt"

# Licences, with Windows line ends so that Notepad shows them as written.
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }
crlf "$src/LICENSE" "$out/LICENCE.txt"
crlf "$qtlic/LGPL-3.0-only.txt" "$out/licences/Qt-LGPL-3.0.txt"
crlf "$qtlic/GPL-3.0-only.txt" "$out/licences/GPL-3.0.txt"
crlf "$qtlic/copyright" "$out/licences/Qt-copyright.txt"
crlf "$src/tools/windows/licences.txt" "$out/licences/README.txt"
