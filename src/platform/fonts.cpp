// Font fallbacks: the weight of the fallback follows the face asked for, so a
// missing "Arial Black" still looks heavy rather than merely bold.
#include "platform/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace fonts {

namespace {

// The first family of the list that is installed, found once. Asking for a
// missing family sends the font system through its whole substitution list
// at every size, so the game asks for the face it will get.
QStringList installedFirst(const QStringList& aFamilies)
{
    for (const QString& c : aFamilies)
        if (QFontDatabase::hasFamily(c))
            return {c};
    return aFamilies;
}

} // namespace

QFont arialBlack(double dPoints)
{
    static const QStringList aFamilies = installedFirst(
        {QStringLiteral("Arial Black"), QStringLiteral("Inter Black"), QStringLiteral("Inter"), QStringLiteral("Liberation Sans")});
    QFont f;
    f.setFamilies(aFamilies);
    f.setWeight(QFont::Black);
    f.setPointSizeF(dPoints);
    return f;
}

} // namespace fonts
