#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The time every package of the game gives its files, as seconds since 1970:
# SOURCE_DATE_EPOCH when it is set, else the time of the source tree's last
# commit, else (outside a git checkout) the date of the latest entry of the
# Debian changelog. Two packings of one commit thus give the same bytes.
# Read by the Debian package (cmake/packtime.cmake) and the Windows folder,
# installer and zip (tools/windows/deploy.sh, package.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    echo "$SOURCE_DATE_EPOCH"
    exit 0
fi
if t="$(git -C "$root" log -1 --format=%ct 2>/dev/null)" && [[ "$t" =~ ^[0-9]+$ ]]; then
    echo "$t"
    exit 0
fi
signoff="$(grep -m1 '^ -- ' "$root/data/debian/changelog")"
date -d "${signoff#*>  }" +%s
