// SPDX-License-Identifier: MIT
// Font fallbacks: the weight of the fallback follows the face asked for, so a
// missing "Arial Black" still looks heavy rather than merely bold.
#include "platform/fonts.h"

#include "platform/look.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontDatabase>
#include <QStringList>

namespace fonts {

namespace {

// The first family of the list that is installed, found once. Asking for a
// missing family sends the font system through its whole substitution list
// at every size, so the game asks for the face it will get. The installed
// families are listed once: asking for each family by name resolves it
// through the font system's aliases, which costs more than the whole list.
QStringList installedFirst(const QStringList& aFamilies)
{
    bringOwnFaces();
    const QStringList aInstalled = QFontDatabase::families();
    for (const QString& c : aFamilies)
        if (aInstalled.contains(c, Qt::CaseInsensitive))
            return {c};
    return aFamilies;
}

} // namespace

void bringOwnFaces()
{
    static bool bDone = false;
    if (bDone)
        return;
    bDone = true;
    const QDir dFaces(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    const QStringList aFiles = dFaces.entryList({QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files,
                                                QDir::Name);
    for (const QString& c : aFiles)
        QFontDatabase::addApplicationFont(dFaces.filePath(c));
}

QFont arialBlack(double dPoints)
{
    static const QStringList aFamilies = installedFirst({QStringLiteral("Arial Black"), QStringLiteral("Inter Black"),
                                                         QStringLiteral("Inter"), QStringLiteral("Liberation Sans")});
    QFont f;
    f.setFamilies(aFamilies);
    f.setWeight(QFont::Black);
    f.setPointSizeF(dPoints);
    f.setHintingPreference(platform::kHinting);
    return f;
}

} // namespace fonts
