// SPDX-License-Identifier: MIT
// The option and level rules.
#include "scores/options.h"

namespace scores {

int previewAfterSwitch(bool bTicked, int nObjNext)
{
    return bTicked && nObjNext >= 1 && nObjNext <= 7 ? nObjNext : 0;
}

QString levelEntry(int nLevel)
{
    return QStringLiteral("LEVEL  ") + QString::number(nLevel);
}

std::int16_t levelOfEntry(const QString& cEntry)
{
    // "LEVEL  7" gives " 7", trimmed to 7, and "LEVEL  15" gives 15. The two characters limit this
    // to levels below 100: a third digit would be cut off.
    const QString cDigits = cEntry.right(2).trimmed();
    return static_cast<std::int16_t>(cDigits.isEmpty() ? 0 : cDigits.toInt());
}

} // namespace scores
