// SPDX-License-Identifier: MIT
// The plain face on Windows: DejaVu Sans, Debian's sans face, which the game
// brings along, so that menus and message boxes look as on Linux. Windows'
// own "Sans Serif" is a bitmap face, and Wine maps it onto a serif.
#include "platform/look.h"

namespace platform {

QFont plainFont()
{
    QFont f(QStringLiteral("DejaVu Sans"), 9);
    f.setHintingPreference(kHinting);
    return f;
}

} // namespace platform
