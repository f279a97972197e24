// Loading and saving the settings. The store is read once when the main
// window is made and written once when it closes.
//
// An edited store may hold values the game cannot use. They are read by one
// rule: a missing or non-numeric "Level" is 0 and a level outside 0-20 is
// brought to the nearer end; "Flash" or "Pre" other than "True" or "False" is
// True, the first-run value; a score that is not a whole number from 0 to
// 2,147,483,647 counts as 0 but is kept as written; a name is kept as it is.
#include "game/form1.h"

#include "platform/accessibility.h"
#include "platform/settingsstore.h"
#include "scores/util.h"

#include <QAction>
#include <QLabel>

namespace game {

namespace {

const QString kApp = QStringLiteral("Kelvarin_QX1");
const QString kStartup = QStringLiteral("Startup");
const QString kList = QStringLiteral("List");
const QString kTrue = QStringLiteral("True");
const QString kFalse = QStringLiteral("False");

// The starting level a stored text gives: a whole number, with an optional
// sign, brought into 0-20; anything else is 0.
std::int16_t levelOf(const QString& cText)
{
    const QString t = cText.trimmed();
    int i = 0;
    bool bNegative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        bNegative = t[i] == QLatin1Char('-');
        ++i;
    }
    if (i == t.size())
        return 0;
    int n = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < QLatin1Char('0') || t[i] > QLatin1Char('9'))
            return 0;
        n = std::min(n * 10 + (t[i].unicode() - '0'), 1000);
    }
    if (bNegative)
        return 0;
    return static_cast<std::int16_t>(std::min(n, 20));
}

bool optionOf(const QString& cText)
{
    return cText != kFalse;
}

} // namespace

void Form1::LoadSettings()
{
    QString cFirst = sStore.read(kApp, kStartup, QStringLiteral("First"));
    if (cFirst.isEmpty())
        cFirst = QStringLiteral("Yes");
    if (cFirst == QLatin1String("Yes")) {
        sStore.write(kApp, kStartup, QStringLiteral("First"), QStringLiteral("No"));
        sStore.write(kApp, kStartup, QStringLiteral("Level"), QStringLiteral("0"));
        sStore.write(kApp, kStartup, QStringLiteral("Flash"), kTrue);
        sStore.write(kApp, kStartup, QStringLiteral("Pre"), kTrue);
        sStore.write(kApp, kStartup, QStringLiteral("Name"), QStringLiteral("Your Name Here"));
        const std::array<const char*, 4> aNames {"Vesk", "Oru", "Iba", "Dorn"};
        const std::array<const char*, 4> aPoints {"25243", "10370", "7200", "1200"};
        for (int k = 1; k <= 4; ++k)
            sStore.write(kApp, kList, QStringLiteral("N%1").arg(k), QString::fromLatin1(aNames[k - 1]));
        for (int k = 1; k <= 4; ++k)
            sStore.write(kApp, kList, QStringLiteral("S%1").arg(k), QString::fromLatin1(aPoints[k - 1]));
    }

    util::nStartLevel = levelOf(sStore.read(kApp, kStartup, QStringLiteral("Level")));
    nUserFlash = optionOf(sStore.read(kApp, kStartup, QStringLiteral("Flash")));
    nUserPre = optionOf(sStore.read(kApp, kStartup, QStringLiteral("Pre")));
    util::cPlayerName = sStore.read(kApp, kStartup, QStringLiteral("Name"));
    mnuOptionsFlash->setChecked(nUserFlash);
    mnuOptionsPre->setChecked(nUserPre);
    for (int k = 1; k <= 4; ++k) {
        util::ScoreEntry& e = util::aScores[static_cast<std::size_t>(k)];
        e.cName = sStore.read(kApp, kList, QStringLiteral("N%1").arg(k));
        e.cScore = sStore.read(kApp, kList, QStringLiteral("S%1").arg(k));
    }
    lblLevel->setValue(util::nStartLevel);
}

void Form1::SaveSettings()
{
    sStore.write(kApp, kStartup, QStringLiteral("Level"), QString::number(util::nStartLevel));
    sStore.write(kApp, kStartup, QStringLiteral("Flash"), nUserFlash ? kTrue : kFalse);
    sStore.write(kApp, kStartup, QStringLiteral("Pre"), nUserPre ? kTrue : kFalse);
    sStore.write(kApp, kStartup, QStringLiteral("Name"), util::cPlayerName);
    for (int k = 1; k <= 4; ++k)
        sStore.write(kApp, kList, QStringLiteral("N%1").arg(k), util::aScores[static_cast<std::size_t>(k)].cName);
    for (int k = 1; k <= 4; ++k)
        sStore.write(kApp, kList, QStringLiteral("S%1").arg(k), util::aScores[static_cast<std::size_t>(k)].cScore);
    sStore.flush();
}

} // namespace game
