// Font fallbacks: the weight of the fallback follows the face asked for, so a
// missing "Arial Black" still looks heavy rather than merely bold.
#include "platform/fonts.h"

#include <QStringList>

namespace fonts {

QFont arialBlack(double dPoints)
{
    QFont f;
    f.setFamilies(QStringList {QStringLiteral("Arial Black"), QStringLiteral("Inter Black"), QStringLiteral("Inter"),
                   QStringLiteral("Liberation Sans")});
    f.setWeight(QFont::Black);
    f.setPointSizeF(dPoints);
    return f;
}

QFont arial(double dPoints)
{
    QFont f;
    f.setFamilies(QStringList {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setPointSizeF(dPoints);
    return f;
}

} // namespace fonts
