#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what a set of jobs needs, and only what is missing:
#   tools/setup.sh run       building and playing ('make run', 'make check')
#   tools/setup.sh package   that and making the Debian package ('make package')
#   tools/setup.sh test      all of that and the tools the whole suite uses ('make test')
#   tools/setup.sh windows   building and playing, and the Windows build ('make windows')
#   tools/setup.sh web       building and playing, and the web build and its test
#                            ('make web', 'make test-web')
# Each package is checked by a file or a command it provides, not by asking
# dpkg, so the check works on any system. What is missing is installed with
# apt-get (through sudo when not root, 'apt-get update' first) where there is
# one; elsewhere it is named and the script fails. With nothing missing it
# succeeds wherever it runs.
set -euo pipefail

# One line a package: its Debian name, then what shows it is there (a path,
# which may hold a '*', or a command's name). To add a package, add a line to
# the set that needs it.

RUN_PACKAGES=(
    "g++                /usr/bin/g++"
    "cmake              cmake"
    "make               make"
    "pkg-config         pkg-config"
    # Qt's development files, Qt Test's among them, and its code generators.
    "qt6-base-dev       /usr/lib/*/cmake/Qt6Widgets/Qt6WidgetsConfig.cmake"
    "qt6-base-dev-tools /usr/lib/qt6/libexec/moc"
    # Qt's CMake files look for OpenGL's headers.
    "libgl-dev          /usr/include/GL/gl.h"
    # The heavy face of the well's texts and the plain one of the menus.
    "fonts-inter        /usr/share/fonts/opentype/inter/Inter-Black.otf"
    "fonts-liberation2  /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
)

# Windows ('make windows', 'make test-windows'): the cross-compiler, Ninja
# and Python for Qt's and the icon's build, Wine to test with and the faces
# its own dialogs use, the installer maker, zip and unzip, the faces the game
# brings (data/faces.txt: the run set's two and DejaVu Sans), an X server of
# the tests' own with a window manager and a typist; Debian's source of Qt
# comes through dpkg-dev's dpkg-source. tools/windows/tests/setupset.sh holds
# its table of the commands the Windows scripts call to this list.
WINDOWS_PACKAGES=(
    "g++-mingw-w64-x86-64-posix /usr/bin/x86_64-w64-mingw32-g++-posix"
    "binutils-mingw-w64-x86-64 x86_64-w64-mingw32-objdump"
    "ninja-build        ninja"
    "python3-minimal    /usr/bin/python3"
    "wine               wine"
    "wine64             /usr/lib/wine/wine64"
    "libwine            wineserver"
    "fonts-wine         /usr/share/wine/fonts/tahoma.ttf"
    "nsis               makensis"
    "zip                zip"
    "unzip              unzip"
    "fonts-dejavu-core  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    "xvfb               Xvfb"
    "openbox            openbox"
    "xdotool            xdotool"
    "dpkg-dev           dpkg-source"
    # The package's time: the last commit's (tools/packtime.sh).
    "git                git"
)

# The web ('make web', 'make test-web'): the WebAssembly compiler and its
# optimiser, Ninja for Qt's build, Debian's source of Qt through dpkg-dev, the
# browser the test drives, the DevTools client it drives it with and the
# picture reader it reads the page's pictures with; Node.js
# is emscripten's own dependency.
WEB_PACKAGES=(
    "emscripten         /usr/bin/emcc"
    "binaryen           wasm-opt"
    "ninja-build        ninja"
    "dpkg-dev           dpkg-source"
    "chromium           /usr/bin/chromium"
    "python3-websocket  /usr/lib/python3/dist-packages/websocket/__init__.py"
    # The plain face the game brings along (data/faces.txt).
    "fonts-dejavu-core  /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
    # The test reads the well from the page's pictures, many a second.
    "python3-pil        /usr/lib/python3/dist-packages/PIL/__init__.py"
)

PACKAGE_PACKAGES=(
    # dpkg-shlibdeps names the libraries the package depends on.
    "dpkg-dev           dpkg-shlibdeps"
)

TEST_PACKAGES=(
    # A real X server for the keyboard, screen-reader and bench tests.
    "xvfb               xvfb-run"
    "xauth              xauth"
    "x11-xkb-utils      setxkbmap"
    "xdotool            xdotool"
    # Screenshots of a real X screen by hand ('import -window root').
    "imagemagick        import"
    "librsvg2-bin       rsvg-convert"
    # The bench's and its gates' instruction counts.
    "valgrind           valgrind"
    # The desktop's and the distribution's own checkers.
    "desktop-file-utils desktop-file-validate"
    "appstream          appstreamcli"
    "lintian            lintian"
    # The accessibility bus and a client that reads it.
    "dbus-daemon        dbus-run-session"
    "at-spi2-core       /usr/libexec/at-spi-bus-launcher"
    "python3-gi         /usr/lib/python3/dist-packages/gi/__init__.py"
    "gir1.2-atspi-2.0   /usr/lib/*/girepository-1.0/Atspi-2.0.typelib"
    # The layout check, pinned to Debian 12's clang-format (14).
    "clang-format       clang-format"
    # The two clones of the reproducible-package test.
    "git                git"
    # The screen-reader test: the real Orca, its speech server and voice, and a
    # window manager that gives the focus back when a small window closes.
    "orca               orca"
    "speech-dispatcher  speech-dispatcher"
    "speech-dispatcher-espeak-ng /usr/lib/speech-dispatcher-modules/sd_espeak-ng"
    "python3-speechd    /usr/lib/python3/dist-packages/speechd/__init__.py"
    "openbox            openbox"
    # The look test: desktop themes, palettes and styles the game must not take.
    "qt6-gtk-platformtheme /usr/lib/*/qt6/plugins/platformthemes/libqgtk3.so"
    "qt6ct              qt6ct"
    "adwaita-qt6        /usr/lib/*/qt6/plugins/styles/adwaita.so"
    # The Wayland test: a headless compositor and Qt's Wayland platform.
    "weston             weston"
    "qt6-wayland        /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"
)

set_name=${1:-test}
case "$set_name" in
run) wanted=("${RUN_PACKAGES[@]}") ;;
package) wanted=("${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}") ;;
test) wanted=("${RUN_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}" "${TEST_PACKAGES[@]}") ;;
windows) wanted=("${RUN_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}") ;;
web) wanted=("${RUN_PACKAGES[@]}" "${WEB_PACKAGES[@]}") ;;
*)
    echo "usage: tools/setup.sh run|package|test|windows|web" >&2
    exit 2
    ;;
esac

# True when what shows the package is there is there.
present() { # <path or command>
    case "$1" in
    /*) compgen -G "$1" >/dev/null ;;
    *) command -v "$1" >/dev/null 2>&1 ;;
    esac
}

missing_packages() {
    local line package check
    for line in "${wanted[@]}"; do
        read -r package check <<<"$line"
        present "$check" || echo "$package"
    done
}

mapfile -t missing < <(missing_packages)
[ ${#missing[@]} -eq 0 ] && exit 0

if ! command -v apt-get >/dev/null 2>&1; then
    echo "setup: this machine has no apt-get; install these (Debian's names) by hand:" >&2
    for line in "${wanted[@]}"; do
        read -r package check <<<"$line"
        present "$check" || echo "  $package (for $check)" >&2
    done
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

mapfile -t missing < <(missing_packages)
if [ ${#missing[@]} -ne 0 ]; then
    echo "setup: still missing after the install: ${missing[*]}" >&2
    exit 1
fi
