# SPDX-License-Identifier: MIT
# The tests that need no Linux: one list for both systems. Linux runs each
# headless under its group's label (tests/CMakeLists.txt); the Windows build
# runs each under Wine on the platforms named after WINDOWS: offscreen, the
# real windows platform on the tests' X server, or windows-<dpi>, the real
# platform with the display set to that many dots an inch
# (tools/windows/tests/CMakeLists.txt). Each file that includes this one
# defines kq_portable_test first and adds what a test needs beyond its list
# entry after it.
#   kq_portable_test(<name> <label> WINDOWS <platform>... [SOURCES <more sources>...])
kq_portable_test(tst_board quick WINDOWS offscreen windows)
kq_portable_test(tst_timer quick WINDOWS offscreen windows)
kq_portable_test(tst_window quick WINDOWS offscreen windows)
kq_portable_test(tst_settings quick WINDOWS offscreen windows)
# The ledger of saves and the saving thread, on stores in memory.
kq_portable_test(tst_saving quick WINDOWS offscreen)
kq_portable_test(tst_pieces quick WINDOWS offscreen windows)
kq_portable_test(tst_display quick WINDOWS offscreen windows)
kq_portable_test(tst_dialogs quick WINDOWS offscreen windows)
kq_portable_test(tst_game quick WINDOWS offscreen windows)
kq_portable_test(tst_scores quick WINDOWS offscreen windows)
kq_portable_test(tst_accessible quick WINDOWS offscreen windows)
# The keys the handler takes, and those the manual page and the README name.
kq_portable_test(tst_keytable quick WINDOWS offscreen)
# What the screen holds, against a picture of the game's state: it reads the
# offscreen platform's backing store.
kq_portable_test(tst_frames quick WINDOWS offscreen SOURCES framecheck.cpp)
# The windows' texts in the faces the game finds or brings: the pictures the
# Windows build is held to.
kq_portable_test(tst_faces quick WINDOWS offscreen windows)
# The windows at device pixel ratio 2.
kq_portable_test(tst_hidpi quick WINDOWS offscreen windows)
# The well drawn in whole cells at the display's scale: 150 % on Linux, 100,
# 150 and 200 % as Windows' display setting.
kq_portable_test(tst_scale quick WINDOWS windows-96 windows-144 windows-192)
# The random driver's events go to the window directly, whatever the
# platform: once, offscreen, is enough.
kq_portable_test(tst_driver slow WINDOWS offscreen
                 SOURCES framecheck.cpp driver/driver.cpp driver/events.cpp driver/session.cpp driver/draw.cpp
                         driver/modals.cpp driver/model.cpp driver/invariants.cpp)
