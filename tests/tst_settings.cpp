// SPDX-License-Identifier: MIT
// Loading and saving the settings: the first run, the stored values, the rule
// for values an edited store may hold, saving on Exit and on the close box,
// and a real INI file that a run without changes leaves as it was.
#include "gamefixture.h"
#include "savevalues.h"

#include "platform/notice.h"
#include "scores/keeping.h"
#include "store/nativestore.h"

#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

namespace {
using savevalues::kApp;
using savevalues::kFirstRunTable;
using savevalues::kList;
using savevalues::kStartup;

using savevalues::rowsOf;
using savevalues::tableOf;

// The notice boxes up now.
QList<QMessageBox*> notices()
{
    // Boxes are picked by object name, so another message box is not counted, and by visibility,
    // so one that was closed but not yet deleted is not counted either.
    QList<QMessageBox*> a;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* b = qobject_cast<QMessageBox*>(w); b && b->objectName() == platform::kNoticeName && b->isVisible())
            a << b;
    return a;
}

void seed(store::MemoryStore& s, const QString& key, const QString& value)
{
    const QString section = key.section(QLatin1Char('/'), 0, 0);
    s.write(kApp, section, key.section(QLatin1Char('/'), 1), value);
}

// A store as the first run leaves it, with some values replaced; a null
// value removes the key.
void storeWith(store::MemoryStore& s, const QList<QPair<QString, QString>>& aChanges)
{
    for (qsizetype i = 0; i < savevalues::kKeys.size(); ++i)
        seed(s, savevalues::kKeys[i], savevalues::kFirstRun[i]);
    for (const auto& kv : aChanges) {
        if (kv.second.isNull())
            s.remove(kApp, kv.first.section('/', 0, 0), kv.first.section('/', 1));
        else
            seed(s, kv.first, kv.second);
    }
}
} // namespace

// The util:: values are shared by the whole process and outlive a test. Each test that checks them
// therefore builds its window first, which loads them from that test's own store; nothing here
// resets them between tests.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void firstRunSeedsTheStore();
    void firstRunCheck_data();
    void firstRunCheck();
    void storedValuesAreShown();
    void badValues_data();
    void badValues();
    void exitAndCloseBoxSave_data();
    void exitAndCloseBoxSave();
    void unchangedRunLeavesTheFileAsItWas();
    void unwritableStoreIsReported();
    void mergeTable_data();
    void mergeTable();
    void mergeValues_data();
    void mergeValues();
    void failedSaveNoticedOnce();
};

// The fixture's window has already started up when the constructor returns, so the checks follow
// at once. They cover both sides of a first run: what went into the store, and what the running
// game then holds.
void TestSettings::firstRunSeedsTheStore()
{
    fixture::Game g;
    const QStringList expected {"Startup/First", "Startup/Level", "Startup/Flash", "Startup/Pre", "Startup/Name",
                                "List/N1",       "List/N2",       "List/N3",       "List/N4",     "List/S1",
                                "List/S2",       "List/S3",       "List/S4"};
    // Whole lists are compared, so the order counts, and a key written twice or an extra key fails
    // as well as a missing one.
    QCOMPARE(g.store.writes(), expected);
    QCOMPARE(g.store.read(kApp, kStartup, "First"), QString("No"));
    QCOMPARE(g.store.read(kApp, kStartup, "Name"), QString("Your Name Here"));
    QCOMPARE(g.store.read(kApp, kList, "S1"), QString("25243"));
    QCOMPARE(g.store.read(kApp, kList, "N4"), QString("Dorn"));
    QVERIFY(g->mnuOptionsPre->isChecked() && g->mnuOptionsFlash->isChecked());
    QVERIFY(g->nUserPre && g->nUserFlash);
    QCOMPARE(util::nStartLevel, std::int16_t(0));
    QCOMPARE(util::cPlayerName, QString("Your Name Here"));
    QCOMPARE(util::aScores[1], (util::ScoreEntry {"Vesk", "25243"}));
    QCOMPARE(util::aScores[2], (util::ScoreEntry {"Oru", "10370"}));
    QCOMPARE(util::aScores[3], (util::ScoreEntry {"Iba", "7200"}));
    QCOMPARE(util::aScores[4], (util::ScoreEntry {"Dorn", "1200"}));
}

// Null, empty and exactly "Yes" mean a first run. The comparison is case-sensitive, and any other
// text, even a meaningless one, leaves the player's values alone.
void TestSettings::firstRunCheck_data()
{
    QTest::addColumn<QString>("first"); // stored "First" before start-up; null = absent
    QTest::addColumn<bool>("reseeded");
    QTest::newRow("absent key means a first run") << QString() << true;
    QTest::newRow("empty text means a first run") << QString("") << true;
    QTest::newRow("Yes set from outside resets all") << QString("Yes") << true;
    QTest::newRow("lower-case yes is not Yes") << QString("yes") << false;
    QTest::newRow("No keeps the stored values") << QString("No") << false;
    QTest::newRow("other text keeps them too") << QString("maybe") << false;
}

void TestSettings::firstRunCheck()
{
    QFETCH(QString, first);
    QFETCH(bool, reseeded);
    store::MemoryStore s;
    storeWith(s, {{"Startup/First", first}, {"Startup/Level", "9"}, {"List/N1", "Mira"}, {"Startup/Pre", "False"}});
    if (first.isNull())
        s.remove(kApp, kStartup, "First");
    platform::ScriptedRandom rnd({0.1});
    util::setRandomSource(&rnd);
    game::Form1 w(game::kBuild121, s);
    util::setRandomSource(nullptr);
    QCOMPARE(util::nStartLevel, std::int16_t(reseeded ? 0 : 9));
    QCOMPARE(util::aScores[1].cName, QString(reseeded ? "Vesk" : "Mira"));
    QCOMPARE(w.nUserPre, reseeded);
    QCOMPARE(w.mnuOptionsPre->isChecked(), reseeded);
    QCOMPARE(w.lblLevel->text(), QString(reseeded ? "0" : "9"));
}

void TestSettings::storedValuesAreShown()
{
    store::MemoryStore s;
    storeWith(s, {{"Startup/Level", "12"}, {"Startup/Flash", "False"}, {"Startup/Name", "A&B"}, {"List/S4", "0"}});
    platform::ScriptedRandom rnd({0.1});
    util::setRandomSource(&rnd);
    game::Form1 w(game::kBuild121, s);
    util::setRandomSource(nullptr);
    QCOMPARE(w.lblLevel->text(), QString("12"));
    QVERIFY(!w.nUserFlash && !w.mnuOptionsFlash->isChecked());
    QVERIFY(w.nUserPre && w.mnuOptionsPre->isChecked());
    QCOMPARE(util::cPlayerName, QString("A&B"));
    QCOMPARE(util::aScores[4].cScore, QString("0"));
}

// Three rules are tested. A level that is no whole number or is negative becomes 0, and one above
// 20 becomes 20. An option is off only for the exact text "False". A score that is no number or is
// negative counts as 0, and one too large counts as 2147483647.
void TestSettings::badValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");   // null = the key is missing
    QTest::addColumn<QString>("expected"); // what the game holds: level, option or score value

    QTest::newRow("level missing") << "Startup/Level" << QString() << "0";
    QTest::newRow("level empty") << "Startup/Level"
                                 << ""
                                 << "0";
    QTest::newRow("level not a number") << "Startup/Level"
                                        << "fast"
                                        << "0";
    // A fraction is refused as a whole, not cut down: "3.5" gives 0 and not 3.
    QTest::newRow("level fractional") << "Startup/Level"
                                      << "3.5"
                                      << "0";
    QTest::newRow("level negative") << "Startup/Level"
                                    << "-4"
                                    << "0";
    QTest::newRow("level above 20") << "Startup/Level"
                                    << "27"
                                    << "20";
    // Twenty digits do not fit 64 bits either, so a plain integer conversion would fail and look
    // like "not a number". The size still has to be recognised and give 20, not 0.
    QTest::newRow("level huge") << "Startup/Level"
                                << "99999999999999999999"
                                << "20";
    QTest::newRow("level 20 stays") << "Startup/Level"
                                    << "20"
                                    << "20";
    QTest::newRow("level 16 stays") << "Startup/Level"
                                    << "16"
                                    << "16";
    QTest::newRow("flash missing is on") << "Startup/Flash" << QString() << "True";
    QTest::newRow("flash in lower case is on") << "Startup/Flash"
                                               << "false"
                                               << "True";
    QTest::newRow("flash as a number is on") << "Startup/Flash"
                                             << "0"
                                             << "True";
    QTest::newRow("flash False is off") << "Startup/Flash"
                                        << "False"
                                        << "False";
    QTest::newRow("preview in capitals is on") << "Startup/Pre"
                                               << "FALSE"
                                               << "True";
    QTest::newRow("preview False is off") << "Startup/Pre"
                                          << "False"
                                          << "False";
    QTest::newRow("score not a number counts 0") << "List/S2"
                                                 << "lots"
                                                 << "0";
    // 2147483648 is 2 to the power 31, one more than a signed 32-bit number can hold. Together
    // with the row for 2147483647 it tests both sides of the limit.
    QTest::newRow("score one beyond the 32-bit top counts as the top") << "List/S2"
                                                                       << "2147483648"
                                                                       << "2147483647";
    QTest::newRow("score of a hundred digits counts as the top") << "List/S2"
                                                                 << "1" + QString(99, '0') << "2147483647";
    // The text has 102 characters but the value is 75. It guards against judging a score's size by
    // its length, which the hundred-digit row above would not reveal.
    QTest::newRow("score with a hundred leading zeros") << "List/S2" << QString(100, '0') + "75"
                                                        << "75";
    QTest::newRow("score at the 32-bit top") << "List/S2"
                                             << "2147483647"
                                             << "2147483647";
    QTest::newRow("score negative counts 0") << "List/S2"
                                             << "-5"
                                             << "0";
    QTest::newRow("score with leading zeros") << "List/S2"
                                              << "00750"
                                              << "750";
    QTest::newRow("score missing counts 0") << "List/S2" << QString() << "0";
}

void TestSettings::badValues()
{
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    store::MemoryStore s;
    storeWith(s, {{key, stored}});
    platform::ScriptedRandom rnd({0.1});
    util::setRandomSource(&rnd);
    game::Form1 w(game::kBuild121, s);
    util::setRandomSource(nullptr);
    QString actual;
    if (key == "Startup/Level")
        actual = QString::number(util::nStartLevel);
    else if (key == "Startup/Flash")
        actual = w.nUserFlash ? "True" : "False";
    else if (key == "Startup/Pre")
        actual = w.nUserPre ? "True" : "False";
    else
        actual = QString::number(util::aScores[2].nValue());
    QCOMPARE(actual, expected);
    if (key == "Startup/Flash")
        QCOMPARE(w.mnuOptionsFlash->isChecked(), expected == "True");
    // A score is kept as written, whatever it counts as.
    if (key == "List/S2" && !stored.isNull()) {
        w.close();
        QCOMPARE(s.read(kApp, kList, "S2"), stored);
    }
}

// Both ways out must give the same saved values, so they run through one test body and differ only
// in the call that ends the window.
void TestSettings::exitAndCloseBoxSave_data()
{
    QTest::addColumn<bool>("viaExit");
    QTest::newRow("File > Exit") << true;
    QTest::newRow("close box") << false;
}

void TestSettings::exitAndCloseBoxSave()
{
    QFETCH(bool, viaExit);
    fixture::Game g;
    // A window that was never shown counts as hidden already, so without this the isHidden() check
    // below would pass even if neither way out closed anything.
    g.w->show();
    // These are set directly in the shared values, after start-up, since loading would overwrite
    // them. Rank 4 gets an empty name with a score of 0, the form of a cleared rank, which has to
    // be saved like any other.
    util::nStartLevel = 7;
    util::cPlayerName = "Tova";
    util::aScores[2] = {"Ilse", "9999"};
    util::aScores[4] = {"", "0"};
    // The first run leaves preview on, so one trigger turns it off. Flash is not touched and must
    // still be saved as "True".
    g->mnuOptionsPre->trigger();
    if (viaExit)
        g->mnuFileExit->trigger();
    else
        g->close();
    QVERIFY(g->isHidden());
    QCOMPARE(g.store.read(kApp, kStartup, "Level"), QString("7"));
    QCOMPARE(g.store.read(kApp, kStartup, "Pre"), QString("False"));
    QCOMPARE(g.store.read(kApp, kStartup, "Flash"), QString("True"));
    QCOMPARE(g.store.read(kApp, kStartup, "Name"), QString("Tova"));
    QCOMPARE(g.store.read(kApp, kList, "N2"), QString("Ilse"));
    QCOMPARE(g.store.read(kApp, kList, "S2"), QString("9999"));
    QCOMPARE(g.store.read(kApp, kList, "N4"), QString(""));
    QCOMPARE(g.store.read(kApp, kList, "S4"), QString("0"));
}

void TestSettings::unchangedRunLeavesTheFileAsItWas()
{
#if defined(Q_OS_WIN)
    QSKIP("Windows keeps the settings in the registry; a file store there is laid out in QSettings' own order");
#endif
    QTemporaryDir dir;
    const QString file = dir.filePath("Kelvarin_QX1.conf");
    platform::ScriptedRandom rnd({0.1});
    util::setRandomSource(&rnd);
    {
        store::NativeStore s(file);
        game::Form1 w(game::kBuild121, s);
        util::cPlayerName = "Name with = & ; and spaces  ";
        util::aScores[3] = {"Ünïcødé", "007200"};
        w.close();
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    {
        store::NativeStore s(file);
        game::Form1 w(game::kBuild121, s);
        QCOMPARE(util::cPlayerName, QString("Name with = & ; and spaces  "));
        QCOMPARE(util::aScores[3].cName, QString("Ünïcødé"));
        QCOMPARE(util::aScores[3].cScore, QString("007200"));
        w.close();
    }
    util::setRandomSource(nullptr);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

void TestSettings::unwritableStoreIsReported()
{
    // The store's folder cannot exist: a file stands where it should be.
    QTemporaryDir dir;
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    store::NativeStore s(dir.filePath("blocker/Kelvarin_QX1.conf"));
    const auto pSave = s.beginSave(kApp, 0);
    QVERIFY(pSave);
    pSave->write(kApp, kStartup, "Level", "3");
    QCOMPARE(pSave->commit(), store::Save::Commit::Failed);
    QCOMPARE(pSave->failure(), QStringLiteral("its folder cannot be made"));
}

void TestSettings::mergeTable_data()
{
    QTest::addColumn<bool>("current");         // build 1.2.1, else 1.2
    QTest::addColumn<QStringList>("stored");   // the table in the store at the save
    QTest::addColumn<bool>("cleared");         // this window cleared its table since its last save
    QTest::addColumn<QStringList>("entered");  // and then entered these, in order
    QTest::addColumn<QStringList>("window");   // the window's table now
    QTest::addColumn<QStringList>("expected"); // the table written

    // This window last saved the first run's table.
    const QStringList kCleared {" 0", " 0", " 0", " 0"};
    const QStringList kAda {"Ada 30000", "Vesk 25243", "Oru 10370", "Iba 7200"};
    QTest::newRow("another copy's entry stays, ours goes in below it")
        << true << kAda << false << QStringList {"Bo 20000"}
        << QStringList {"Vesk 25243", "Bo 20000", "Oru 10370", "Iba 7200"}
        << QStringList {"Ada 30000", "Vesk 25243", "Bo 20000", "Oru 10370"};
    QTest::newRow("an equal score ranks above the other copy's")
        << true << kAda << false << QStringList {"Bo 30000"}
        << QStringList {"Bo 30000", "Vesk 25243", "Oru 10370", "Iba 7200"}
        << QStringList {"Bo 30000", "Ada 30000", "Vesk 25243", "Oru 10370"};
    QTest::newRow("ours no longer reaches the table")
        << true << QStringList {"A 90000", "B 80000", "C 70000", "D 60000"} << false << QStringList {"Bo 20000"}
        << QStringList {"Vesk 25243", "Bo 20000", "Oru 10370", "Iba 7200"}
        << QStringList {"A 90000", "B 80000", "C 70000", "D 60000"};
    QTest::newRow("two of ours in the order they were made")
        << true << kFirstRunTable << false << QStringList {"Bo 500", "Cy 30000"}
        << QStringList {"Cy 30000", "Vesk 25243", "Oru 10370", "Iba 7200"}
        << QStringList {"Cy 30000", "Vesk 25243", "Oru 10370", "Iba 7200"};
    QTest::newRow("a clear empties the other copy's table too, then ours goes in")
        << true << kAda << true << QStringList {"Bo 500"} << QStringList {"Bo 500", " 0", " 0", " 0"}
        << QStringList {"Bo 500", " 0", " 0", " 0"};
    QTest::newRow("1.2.1: a 0 never goes in")
        << true << kCleared << false << QStringList {"Zed 0"} << kFirstRunTable << kCleared;
    QTest::newRow("1.2: a 0 goes in where a rank holds 0") << false << kCleared << false << QStringList {"Zed 0"}
                                                           << kFirstRunTable << QStringList {"Zed 0", " 0", " 0", " 0"};
    QTest::newRow("a stored junk score counts as 0 and is kept")
        << true << QStringList {"A 900", "B lots", " 0", " 0"} << false << QStringList {"Bo 5"} << kFirstRunTable
        << QStringList {"A 900", "Bo 5", "B lots", " 0"};
    // A window table that its own clear and entries do not make from its
    // last save's was set in another way: it is written whole.
    QTest::newRow("a table changed otherwise is the window's whole")
        << true << kAda << false << QStringList {} << QStringList {"Mia 50000", "Vesk 25243", "Oru 10370", "Iba 7200"}
        << QStringList {"Mia 50000", "Vesk 25243", "Oru 10370", "Iba 7200"};
}

void TestSettings::mergeTable()
{
    QFETCH(bool, current);
    QFETCH(QStringList, stored);
    QFETCH(bool, cleared);
    QFETCH(QStringList, entered);
    QFETCH(QStringList, window);
    QFETCH(QStringList, expected);
    scores::Changes c;
    c.kBase = scores::firstRunValues();
    c.kBase.aTable = tableOf(kFirstRunTable);
    c.bCleared = cleared;
    for (const QString& e : entered)
        c.aEntered.push_back({e.section(' ', 0, -2), e.section(' ', -1)});
    scores::Kept kNow = c.kBase;
    kNow.aTable = tableOf(window);
    scores::Kept kStored = c.kBase;
    kStored.aTable = tableOf(stored);
    const scores::Kept k = scores::merged(kStored, kNow, c, {current});
    QCOMPARE(rowsOf(k.aTable), expected);
}

void TestSettings::mergeValues_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("base");     // this window's value at its last save
    QTest::addColumn<QString>("now");      // its value now
    QTest::addColumn<QString>("stored");   // the store's value at this save
    QTest::addColumn<QString>("expected"); // the value written

    auto row = [](const char* cName, const char* cKey, const char* cBase, const char* cNow, const char* cStored,
                  const char* cExpected) {
        QTest::newRow(cName) << QString(cKey) << QString(cBase) << QString(cNow) << QString(cStored)
                             << QString(cExpected);
    };
    // clang-format off
    //  row                                           key      base    now      stored  written
    row("flash switched here wins",                  "Flash", "True", "False", "True",  "False");
    row("flash switched by the other copy stays",    "Flash", "True", "True",  "False", "False");
    row("preview switched here wins",                "Pre",   "True", "False", "True",  "False");
    row("preview switched by the other copy stays",  "Pre",   "True", "True",  "False", "False");
    row("level chosen here wins",                    "Level", "0",    "7",     "12",    "7");
    row("level chosen by the other copy stays",      "Level", "0",    "0",     "12",    "12");
    row("name typed here wins",                      "Name",  "Mira", "Ada",   "Bo",    "Ada");
    row("name typed by the other copy stays",        "Name",  "Mira", "Mira",  "Bo",    "Bo");
    // clang-format on
}

void TestSettings::mergeValues()
{
    QFETCH(QString, key);
    QFETCH(QString, base);
    QFETCH(QString, now);
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    // Each value goes through the store's texts, as a save writes them.
    auto kept = [&](const QString& cValue) {
        store::MemoryStore s;
        storeWith(s, {{"Startup/" + key, cValue}});
        return scores::readKept(s);
    };
    scores::Changes c;
    c.kBase = kept(base);
    store::MemoryStore out;
    const auto pSave = out.beginSave(kApp, 0);
    scores::writeKept(*pSave, scores::merged(kept(stored), kept(now), c, {true}));
    QCOMPARE(pSave->read(kApp, kStartup, key), expected);
}

void TestSettings::failedSaveNoticedOnce()
{
    // The end of a save reaches the window as a posted call, and the notice
    // it gives as another.
    auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::sendPostedEvents();
    };
    // The store's folder cannot be made: a file stands where it should be.
    QTemporaryDir dir;
    QFile blocker(dir.filePath("blocker"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString file = dir.filePath("blocker/Kelvarin_QX1.conf");
    store::NativeStore s(file);
    platform::ScriptedRandom rnd({0.1});
    util::setRandomSource(&rnd);
    {
        game::Form1 w(game::kBuild121, s);
        w.show();
        // Every change saves at once, and every save fails for one cause.
        // The saves end on their own thread, and their ends reach the window
        // through its event loop.
        w.mnuOptionsFlash->trigger();
        w.mnuOptionsPre->trigger();
        w.mnuOptionsFlash->trigger();
        QTRY_VERIFY(!w.isSaving());
        settle();
        const QList<QMessageBox*> a = notices();
        QCOMPARE(a.size(), 1);
        QCOMPARE(a[0]->windowTitle(), QString("Kelvarin QX"));
        QVERIFY2(a[0]->text().contains(file), qPrintable(a[0]->text()));
        QVERIFY(!a[0]->isModal());
        a[0]->close();
        QCoreApplication::processEvents();
        // Once a run: not again for the same cause, and not at the end.
        w.mnuOptionsPre->trigger();
        QTRY_VERIFY(!w.isSaving());
        settle();
        w.close();
        QCoreApplication::processEvents();
        QCOMPARE(notices().size(), 0);
    }
    util::setRandomSource(nullptr);
}

// Makes the QApplication that the windows need and runs the private slots in the order they are
// declared. The moc output is included after it because the class with Q_OBJECT lives in this
// source file and not in a header.
QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
