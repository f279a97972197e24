#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Everything 'make windows' and 'make test-windows' call is installed by
# 'tools/setup.sh windows': each command of the table below (written by hand:
# what the Windows scripts, their CMake files and their tests run, beyond the
# shell and the base system) is still called somewhere, and the package that
# holds it on this machine (dpkg -S) is one the run or Windows set names, or
# one every Debian system has (Essential, or of priority required). A command the scripts start to
# call gets a line here.
set -uo pipefail
root="$(cd "$(dirname "$0")/../../.." && pwd)"
commands=(
    x86_64-w64-mingw32-g++-posix x86_64-w64-mingw32-objdump x86_64-w64-mingw32-strip x86_64-w64-mingw32-windres
    cmake ninja python3 make
    wine wineboot wineserver makensis zip unzip
    Xvfb openbox xdotool
    dpkg-source dpkg-query apt-get git perl
)
# Where each command is called.
callers=("$root"/tools/windows "$root"/tools/qt-source.sh "$root"/tools/packtime.sh "$root"/cmake/mingw-w64.cmake
    "$root"/Makefile)

# The packages the two sets name, read from the script itself.
named="$(sed -n '/^RUN_PACKAGES=(/,/^)/p; /^WINDOWS_PACKAGES=(/,/^)/p' "$root/tools/setup.sh" |
    sed -n 's/^ *"\([^ "]*\) .*/\1/p')"
failures=0
for c in "${commands[@]}"; do
    if ! grep -rqw -- "$c" "${callers[@]}" 2>/dev/null && [ "$c" != make ] && [ "$c" != perl ]; then
        echo "FAIL: $c is in the table but no Windows script calls it"
        failures=$((failures + 1))
        continue
    fi
    # Debian's own, not one a user put earlier on the PATH.
    path="$(PATH=/usr/sbin:/usr/bin:/sbin:/bin command -v "$c" 2>/dev/null)"
    if [ -z "$path" ]; then
        echo "FAIL: $c is not installed"
        failures=$((failures + 1))
        continue
    fi
    # A command reached through an alternatives link belongs to the package
    # of the file the link ends at.
    package="$(dpkg -S "$path" 2>/dev/null || dpkg -S "$(readlink -f "$path")" 2>/dev/null)"
    package="${package%%:*}"
    if [ -z "$package" ]; then
        echo "FAIL: $c ($path) belongs to no Debian package"
        failures=$((failures + 1))
    elif grep -qx -- "$package" <<<"$named"; then
        echo "PASS: $c comes from $package, which tools/setup.sh windows installs"
    elif [ "$(dpkg-query -W -f='${Essential}' "$package" 2>/dev/null)" = yes ] ||
        [ "$(dpkg-query -W -f='${Priority}' "$package" 2>/dev/null)" = required ]; then
        echo "PASS: $c comes from $package, which every Debian system has"
    else
        echo "FAIL: $c comes from $package, which tools/setup.sh windows does not name"
        failures=$((failures + 1))
    fi
done
echo "$(( ${#commands[@]} - failures )) passed, $failures failed"
[ "$failures" -eq 0 ]
