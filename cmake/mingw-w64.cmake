# SPDX-License-Identifier: MIT
# Cross-building for 64-bit Windows with Debian's mingw-w64 (the posix thread
# model, which Qt's threads and std::thread need). Used both to build Qt for
# Windows (tools/windows/build-qt.sh) and, through Qt's own toolchain file,
# the game.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(KQ_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KQ_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KQ_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${KQ_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${KQ_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${KQ_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

# Libraries and headers only from the mingw tree, programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${KQ_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# No time stamps in the PE files: the linker would write the time of the link
# into each header and each DLL's export table, so that two builds of the same
# source, Qt's as well as the game's, would differ in those bytes. Paths of
# the build folder are written relative, so that a build in another folder
# gives the same bytes too.
foreach(cKind EXE SHARED MODULE)
    set(CMAKE_${cKind}_LINKER_FLAGS_INIT "-Wl,--no-insert-timestamp")
endforeach()
foreach(cLang C CXX)
    set(CMAKE_${cLang}_FLAGS_INIT "-ffile-prefix-map=${CMAKE_BINARY_DIR}/=")
endforeach()

# Qt packs its MIME database with gzip. CMake's own archiving would write the
# time of the build into the gzip header inside Qt6Core.dll; Qt's Perl script
# writes none.
set(QT_AVOID_CMAKE_ARCHIVING_API ON)
