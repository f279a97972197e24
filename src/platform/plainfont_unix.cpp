// SPDX-License-Identifier: MIT
// The plain face on Linux: the desktop's sans face, by fontconfig's name.
#include "platform/look.h"

namespace platform {

QFont plainFont()
{
    QFont f(QStringLiteral("Sans Serif"), 9);
    f.setHintingPreference(kHinting);
    return f;
}

} // namespace platform
