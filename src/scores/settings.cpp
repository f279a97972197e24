// SPDX-License-Identifier: MIT
// The kept values and their stored texts.
#include "scores/settings.h"

#include "scores/util.h"
#include "store/settingsstore.h"

#include <algorithm>

namespace scores {

namespace {

const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

QString nameKey(int k)
{
    return QStringLiteral("N%1").arg(k);
}

QString scoreKey(int k)
{
    return QStringLiteral("S%1").arg(k);
}

} // namespace

std::int16_t levelOf(const QString& cText)
{
    // A sign may lead; a negative level, or any text that is not a number,
    // is level 0, and a level past 20 is 20.
    QString t = cText.trimmed();
    const bool bNegative = t.startsWith(QLatin1Char('-'));
    // Only one sign is taken off, and no blanks after it, so "+-5" and "+ 5" still hold a
    // character that digitsValue refuses and give 0.
    if (bNegative || t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    // The cap applies at each digit, so "35" goes 3, then 20, and a very long number cannot
    // overflow or exceed what the cast below can hold.
    const std::optional<std::int64_t> n = util::digitsValue(t, 20);
    if (!n || bNegative)
        return 0;
    return static_cast<std::int16_t>(*n);
}

bool optionOf(const QString& cText)
{
    // The comparison is exact: "false" or an empty text is on, and the next writeKept stores it as
    // "True".
    return cText != kFalse;
}

QString optionText(bool bOn)
{
    return bOn ? kTrue : kFalse;
}

Kept firstRunValues()
{
    // The level and both options keep the defaults of Kept: level 0, both on.
    Kept k;
    k.cName = QStringLiteral("Your Name Here");
    k.aTable[1] = {QStringLiteral("Vesk"), QStringLiteral("25243")};
    k.aTable[2] = {QStringLiteral("Oru"), QStringLiteral("10370")};
    k.aTable[3] = {QStringLiteral("Iba"), QStringLiteral("7200")};
    k.aTable[4] = {QStringLiteral("Dorn"), QStringLiteral("1200")};
    return k;
}

bool isFirstRun(store::Reader& store)
{
    QString cFirst = store.read(kApp, kStartup, kFirst);
    if (cFirst.isEmpty())
        cFirst = QStringLiteral("Yes");
    return cFirst == QLatin1String("Yes");
}

Kept readKept(store::Reader& store)
{
    Kept k;
    k.nStartLevel = levelOf(store.read(kApp, kStartup, QStringLiteral("Level")));
    k.bFlash = optionOf(store.read(kApp, kStartup, QStringLiteral("Flash")));
    k.bPre = optionOf(store.read(kApp, kStartup, QStringLiteral("Pre")));
    k.cName = store.read(kApp, kStartup, QStringLiteral("Name"));
    for (int r = 1; r <= 4; ++r) {
        util::ScoreEntry& e = k.aTable[static_cast<std::size_t>(r)];
        e.cName = store.read(kApp, kList, nameKey(r));
        e.cScore = store.read(kApp, kList, scoreKey(r));
    }
    return k;
}

void writeKept(store::Values& store, const Kept& k)
{
    store.write(kApp, kStartup, QStringLiteral("Level"), QString::number(k.nStartLevel));
    store.write(kApp, kStartup, QStringLiteral("Flash"), optionText(k.bFlash));
    store.write(kApp, kStartup, QStringLiteral("Pre"), optionText(k.bPre));
    store.write(kApp, kStartup, QStringLiteral("Name"), k.cName);
    for (int r = 1; r <= 4; ++r)
        store.write(kApp, kList, nameKey(r), k.aTable[static_cast<std::size_t>(r)].cName);
    for (int r = 1; r <= 4; ++r)
        store.write(kApp, kList, scoreKey(r), k.aTable[static_cast<std::size_t>(r)].cScore);
}

} // namespace scores
