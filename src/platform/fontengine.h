// SPDX-License-Identifier: MIT
// The font engine, chosen before the application object exists. On Linux
// there is one. On Windows without "Arial Black" (Wine has none), the game
// draws with the faces it brings, and with them Qt's FreeType engine, which
// draws them as on Linux: Windows' own engine would embolden Inter Black a
// second time and fit every outline to other pixels. Where "Arial Black" is
// there, or the player names a platform (-platform, QT_QPA_PLATFORM), nothing
// changes.
#pragma once

namespace platform {

void chooseFontEngine(int argc, char* argv[]);

} // namespace platform
