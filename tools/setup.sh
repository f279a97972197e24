#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what building, running and testing the game needs on Debian 12,
# and only what is missing: apt-get through sudo when not root, with
# 'apt-get update' first.
set -euo pipefail

packages=(
    g++ cmake make pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev
    fonts-inter fonts-liberation2
    xvfb xauth xdotool imagemagick librsvg2-bin
    valgrind
    desktop-file-utils appstream dpkg-dev lintian
    dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
)
# Windows ('make windows', 'make test-windows'): the cross-compiler, Wine to
# test with, the installer maker and the zip.
[ "${1:-}" = windows ] && packages+=(g++-mingw-w64-x86-64-posix wine wine64 nsis zip)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "setup: this machine has no apt-get; install these by hand: ${missing[*]}" >&2
    exit 1
fi
sudo=()
if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
        sudo=(sudo)
    else
        echo "setup: not root and no sudo; as root run: apt-get install ${missing[*]}" >&2
        exit 1
    fi
fi
echo "setup: installing ${missing[*]}"
"${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
