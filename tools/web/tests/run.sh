#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# make test-web: the desktop half (the Linux program's drawing of the
# welcome frame, from the release build) and then the pages in Chromium.
#   run.sh <build/web> <the floor's page folder> [figures file]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
web="$1"
floor="$2"
figures="${3:-$root/build/web-figures.json}"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
"$root/tools/quietbuild.sh" "$root/build/release" "${JOBS:-2}" webframe
# Debian's Python, whose packages (websocket, PIL) the web set installs.
exec /usr/bin/python3 "$here/tst_web.py" "$web" "$root/build/release/tools/web/tests/webframe" "$floor" "$figures"
