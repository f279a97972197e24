// SPDX-License-Identifier: MIT
// The plain face of the menus and message boxes, 9 points: on Linux the
// desktop's sans face by fontconfig's name; on Windows DejaVu Sans, Debian's
// sans face, which the game brings along, so that they look as on Linux
// (Windows' own "Sans Serif" is a bitmap face, and Wine maps it onto a serif).
#include "platform/look.h"

namespace platform {

QFont plainFont()
{
#if defined(Q_OS_WIN)
    QFont f(QStringLiteral("DejaVu Sans"), 9);
#else
    QFont f(QStringLiteral("Sans Serif"), 9);
#endif
    f.setHintingPreference(kHinting);
    return f;
}

} // namespace platform
