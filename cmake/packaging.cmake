# SPDX-License-Identifier: MIT
# The Debian package: 'cpack -G DEB' in a build folder (or 'make package')
# makes kelvarin-qx_<version>_<arch>.deb with both programs, their desktop
# entries, the icons and the metainfo under /usr.
#
# The libraries the programs link (Qt and the C++ runtime) are found by
# dpkg-shlibdeps; what it cannot see is listed by hand: the fonts the game
# asks for by name and the platform plugins Qt loads at run time.
# Packing builds nothing first: what the package holds is built by 'make
# package' and by the package test's own build, and the tests and benchmarks
# it does not hold are not compiled for it.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kelvarin-qx)
set(CPACK_PACKAGE_VENDOR "The Kelvarin QX developers")
set(CPACK_PACKAGE_CONTACT "The Kelvarin QX developers <kelvarin@users.noreply.github.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "falling-block puzzle game")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Pieces of four cells, in seven shapes, fall into a well ten cells wide.\n"
    "Move and turn them so that they fill whole rows: a full row blinks and\n"
    "vanishes, and the rows above it drop. Every ten rows raise the level and\n"
    "the pieces fall faster.\n"
    "\n"
    "The package holds two programs: kelvarin, the current build, and\n"
    "kelvarin-1.2, the earlier build with its own high-score rules.")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_PACKAGE_HOMEPAGE_URL "https://github.com/kelvarin/kelvarin-qx")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-inter, fonts-liberation2, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")

# Everything a plain install holds, and then the component only the package
# holds (data/CMakeLists.txt).
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};ALL;/"
    "${CMAKE_BINARY_DIR};${PROJECT_NAME};debian;/")

# The same commit packs to the same bytes, wherever and whenever it is
# packed: every time in the package is SOURCE_DATE_EPOCH, which the packing
# works out from the last commit (cmake/packtime.cmake) unless it is set; the
# entries are written in order of their names; and the programs hold no path
# of the build (the prefix maps in the top CMakeLists.txt).
set(CPACK_KQ_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/cmake/packtime.cmake")

include(CPack)
