#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes (once) a folder laid out as the upstream emscripten SDK whose tools
# are Debian's, which is how Qt's configure and qt-cmake find the compiler
# and tell its version, and prints it. Usage: emsdk.sh <folder>
set -euo pipefail
dir="$1"
if [ ! -f "$dir/.emscripten" ]; then
    mkdir -p "$dir/upstream/emscripten"
    ln -sfn /usr/bin/emcc "$dir/upstream/emscripten/emcc"
    ln -sfn /usr/bin/em++ "$dir/upstream/emscripten/em++"
    ln -sfn /usr/share/emscripten/cmake "$dir/upstream/emscripten/cmake"
    echo "EMSCRIPTEN_ROOT = 'upstream/emscripten'" >"$dir/.emscripten"
fi
echo "$dir"
