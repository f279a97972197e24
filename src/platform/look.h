// SPDX-License-Identifier: MIT
// The look the game keeps on every desktop: the Fusion style with its light
// palette (and the title of an active menu bar marked), and the font and icons of a desktop without a theme. A platform
// theme (GNOME's, qt6ct, KDE's) gives the application its own palette, fonts
// and icons, for the application and for single widget classes, and gives
// them again whenever the desktop changes its theme; so the look is set once
// and set again each time anything replaces a part of it.
#pragma once

#include <QFont>
#include <QPalette>

namespace platform {

// Fusion's light palette, as Qt makes it where no platform theme speaks.
QPalette lightPalette();

// The application font of a desktop without a theme: "Sans Serif", 9 points,
// which on Linux is the desktop's sans face (DejaVu Sans on Debian). Windows
// has no such name: there it is the same face by its own name, DejaVu Sans,
// which the game brings along (plainfont.cpp).
QFont plainFont();

// The hinting of every face the game sets: asked for by name, so that each
// platform's font engine fits the same outlines to the same pixels (left to
// the system, Linux and Windows hint the same files differently).
inline constexpr QFont::HintingPreference kHinting = QFont::PreferVerticalHinting;

// Sets the look on the application and keeps it there for the rest of the
// run. Calling it again changes nothing. Needs the QApplication.
void keepLook();

} // namespace platform
