// SPDX-License-Identifier: MIT
// The key table against what the player reads: the manual page's KEYS and the
// README's table of keys name the same keys, one entry a rule, and the key
// handler takes every code of the table for its action. The manual page's
// ENVIRONMENT names the variables --help lists on Linux.
#include "game/keytable.h"
#include "platform/environment.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

QString fileText(const QString& cPath)
{
    QFile f(cPath);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The keys a rule's words name: "Left, keypad 1, digit 1" gives Left, keypad 1
// and digit 1; "Alt or F10" gives Alt and F10.
QStringList keysOf(const game::KeyRule& k)
{
    return QString::fromLatin1(k.cKeys).split(QRegularExpression(QStringLiteral(", | or ")));
}

// The entry among aEntries that names every key of the rule, or -1.
int entryNaming(const QStringList& aEntries, const game::KeyRule& k)
{
    for (int i = 0; i < aEntries.size(); ++i) {
        bool bAll = true;
        for (const QString& cKey : keysOf(k))
            bAll = bAll && aEntries[i].contains(cKey);
        if (bAll)
            return i;
    }
    return -1;
}

void sameKeys(const QStringList& aEntries, const char* cWhere)
{
    QCOMPARE(aEntries.size(), qsizetype(game::kKeyTable.size()));
    QList<int> aSeen;
    for (const game::KeyRule& k : game::kKeyTable) {
        const int i = entryNaming(aEntries, k);
        QVERIFY2(
            i >= 0,
            qPrintable(QStringLiteral("%1 has no entry for %2").arg(QLatin1String(cWhere), QLatin1String(k.cKeys))));
        QVERIFY2(!aSeen.contains(i), qPrintable(QStringLiteral("%1 names %2 in another rule's entry")
                                                    .arg(QLatin1String(cWhere), QLatin1String(k.cKeys))));
        aSeen << i;
    }
}

} // namespace

class TestKeyTable : public QObject {
    Q_OBJECT
private slots:
    void manualPageListsTheKeys();
    void readmeListsTheKeys();
    void eachCodeHasOneAction();
    void manualPageListsTheEnvironment();
};

void TestKeyTable::manualPageListsTheKeys()
{
    // Each entry of KEYS is a ".TP" line followed by the keys' line.
    const QString cPage = fileText(QStringLiteral(KQ_SOURCE_DIR "/data/kelvarin.6.in"));
    const QString cKeys = cPage.section(QStringLiteral(".SH KEYS\n"), 1).section(QStringLiteral("\n.SH "), 0, 0);
    QVERIFY(!cKeys.isEmpty());
    QStringList aEntries;
    const QStringList aLines = cKeys.split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < aLines.size(); ++i)
        if (aLines[i] == QLatin1String(".TP"))
            aEntries << aLines[i + 1];
    sameKeys(aEntries, "the manual page");
}

void TestKeyTable::readmeListsTheKeys()
{
    // The table of keys under "## Playing": one row a rule after the heading rows.
    const QString cReadme = fileText(QStringLiteral(KQ_SOURCE_DIR "/README.md"));
    const QString cPlaying = cReadme.section(QStringLiteral("## Playing\n"), 1).section(QStringLiteral("\n## "), 0, 0);
    QStringList aEntries;
    for (const QString& l : cPlaying.split(QLatin1Char('\n')))
        if (l.startsWith(QLatin1Char('|')) && !l.startsWith(QLatin1String("| action"))
            && !l.startsWith(QLatin1String("|---")))
            aEntries << l;
    sameKeys(aEntries, "the README");
}

void TestKeyTable::eachCodeHasOneAction()
{
    // Written by hand: the codes of the keys the player reads about.
    struct Code {
        int nCode;
        game::KeyAct act;
    };
    const Code aCodes[] = {
        {37, game::KeyAct::Left},  {35, game::KeyAct::Left},  {97, game::KeyAct::Left},  {49, game::KeyAct::Left},
        {39, game::KeyAct::Right}, {34, game::KeyAct::Right}, {99, game::KeyAct::Right}, {51, game::KeyAct::Right},
        {38, game::KeyAct::Turn},  {12, game::KeyAct::Turn},  {101, game::KeyAct::Turn}, {53, game::KeyAct::Turn},
        {40, game::KeyAct::Down},  {98, game::KeyAct::Down},  {50, game::KeyAct::Down},  {13, game::KeyAct::Start},
    };
    for (const Code& c : aCodes) {
        const game::KeyRule* k = game::keyRule(c.nCode);
        QVERIFY2(k && k->act == c.act, qPrintable(QStringLiteral("code %1").arg(c.nCode)));
    }
    for (int n : {0, 36, 41, 48, 52, 96, 100, 102, 65, 32, 27})
        QVERIFY2(!game::keyRule(n), qPrintable(QStringLiteral("code %1 is taken").arg(n)));
}

void TestKeyTable::manualPageListsTheEnvironment()
{
#ifdef Q_OS_WIN
    QSKIP("the manual page is Linux's; Windows' --help names the registry and Qt's variables");
#endif
    // Each entry of ENVIRONMENT is a ".TP" line followed by ".B" and the name.
    const QString cPage = fileText(QStringLiteral(KQ_SOURCE_DIR "/data/kelvarin.6.in"));
    const QString cSection = cPage.section(QStringLiteral(".SH ENVIRONMENT\n"), 1)
                                 .section(QStringLiteral("\n.SH "), 0, 0);
    QStringList aPage;
    const QStringList aLines = cSection.split(QLatin1Char('\n'));
    for (int i = 0; i + 1 < aLines.size(); ++i)
        if (aLines[i] == QLatin1String(".TP") && aLines[i + 1].startsWith(QLatin1String(".B ")))
            aPage << aLines[i + 1].mid(3);
    QStringList aHelp;
    for (const platform::EnvironmentRule& e : platform::environmentRead())
        aHelp << QString::fromLatin1(e.cName);
    QCOMPARE(aPage, aHelp);
}

QTEST_MAIN(TestKeyTable)
#include "tst_keytable.moc"
