// SPDX-License-Identifier: MIT
// The settings in the Windows registry: the native store is the application
// key under HKEY_CURRENT_USER\Software, a subkey for each section and a
// string for each value. The first run seeds it, a save writes every value
// as text, texts that an INI file would take apart come back whole, and an
// edited key is read by the same rules as on any other system.
#include "game/form1.h"
#include "game/run.h"
#include "scores/util.h"
#include "store/nativesettings.h"
#include "store/nativestore.h"

#include <QAction>
#include <QSettings>
#include <QTest>

namespace {

const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Kelvarin_QX1");

// The registry itself, read without the game's store.
QString raw(const QString& cPath)
{
    return QSettings(kKey, QSettings::NativeFormat).value(cPath).toString();
}

void clearKey()
{
    QSettings s(kKey, QSettings::NativeFormat);
    s.clear();
    s.sync();
}

} // namespace

class TstRegistry : public QObject {
    Q_OBJECT
private slots:
    void init() { clearKey(); }
    void cleanupTestCase() { clearKey(); }

    void placeIsTheApplicationKey() { QCOMPARE(store::nativeStorePlace(QStringLiteral("Kelvarin_QX1")), kKey); }

    void firstRunSeedsTheKey()
    {
        store::NativeStore store;
        game::Form1 w(game::kBuild121, store);
        // The first-run values are the start's first save, on the saving thread.
        QTRY_VERIFY(!w.isSaving());
        QCOMPARE(raw("Startup/First"), QStringLiteral("No"));
        QCOMPARE(raw("Startup/Level"), QStringLiteral("0"));
        QCOMPARE(raw("Startup/Flash"), QStringLiteral("True"));
        QCOMPARE(raw("Startup/Pre"), QStringLiteral("True"));
        QCOMPARE(raw("Startup/Name"), QStringLiteral("Your Name Here"));
        QCOMPARE(raw("List/N1"), QStringLiteral("Vesk"));
        QCOMPARE(raw("List/S4"), QStringLiteral("1200"));
        // Nothing under the organisation's defaults, where QSettings would
        // put an application key given alone.
        QVERIFY(!QSettings(kKey + QStringLiteral("\\OrganizationDefaults"), QSettings::NativeFormat)
                     .contains("Startup/First"));
        QVERIFY(w.mnuOptionsPre->isChecked());
    }

    void savedValuesReadBack_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << QStringLiteral("Ada");
        QTest::newRow("comma, which an INI file splits") << QStringLiteral("Smith, John");
        QTest::newRow("leading @, a type mark in INI") << QStringLiteral("@Variant(x)");
        QTest::newRow("quotes and backslash") << QStringLiteral("\"C:\\Games\"");
        QTest::newRow("beyond Latin-1") << QStringLiteral("Žofia 東");
    }

    void savedValuesReadBack()
    {
        QFETCH(QString, name);
        {
            store::NativeStore store;
            game::Form1 w(game::kBuild121, store);
            util::cPlayerName = name;
            util::nStartLevel = 7;
            w.mnuOptionsPre->trigger();
            w.mnuFileExit->trigger();
        }
        QCOMPARE(raw("Startup/Name"), name);
        QCOMPARE(raw("Startup/Level"), QStringLiteral("7"));
        QCOMPARE(raw("Startup/Pre"), QStringLiteral("False"));
        // Every value is a string in the registry, as the store's values are text.
        QCOMPARE(QSettings(kKey, QSettings::NativeFormat).value("Startup/Level").metaType().id(),
                 int(QMetaType::QString));

        store::NativeStore store;
        game::Form1 w(game::kBuild121, store);
        QCOMPARE(util::cPlayerName, name);
        QCOMPARE(util::nStartLevel, std::int16_t(7));
        QVERIFY(!w.mnuOptionsPre->isChecked());
        QVERIFY(w.mnuOptionsFlash->isChecked());
    }

    void editedValuesFollowTheRules_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("pre");
        QTest::addColumn<int>("startLevel");
        QTest::addColumn<bool>("preTicked");
        QTest::newRow("well formed") << "12"
                                     << "False" << 12 << false;
        QTest::newRow("not a number, not a truth") << "abc"
                                                   << "no" << 0 << true;
        QTest::newRow("beyond level 20") << "99"
                                         << "True" << 20 << true;
    }

    void editedValuesFollowTheRules()
    {
        QFETCH(QString, level);
        QFETCH(QString, pre);
        QFETCH(int, startLevel);
        QFETCH(bool, preTicked);
        {
            QSettings s(kKey, QSettings::NativeFormat);
            s.setValue("Startup/First", "No");
            s.setValue("Startup/Level", level);
            s.setValue("Startup/Pre", pre);
        }
        store::NativeStore store;
        game::Form1 w(game::kBuild121, store);
        QCOMPARE(int(util::nStartLevel), startLevel);
        QCOMPARE(w.mnuOptionsPre->isChecked(), preTicked);
    }

    void firstSetToYesResetsEverything()
    {
        {
            QSettings s(kKey, QSettings::NativeFormat);
            s.setValue("Startup/First", "Yes");
            s.setValue("Startup/Name", "Old");
            s.setValue("List/N1", "Old");
        }
        store::NativeStore store;
        game::Form1 w(game::kBuild121, store);
        QTRY_VERIFY(!w.isSaving());
        QCOMPARE(raw("Startup/Name"), QStringLiteral("Your Name Here"));
        QCOMPARE(raw("List/N1"), QStringLiteral("Vesk"));
        QCOMPARE(raw("Startup/First"), QStringLiteral("No"));
    }
};

QTEST_MAIN(TstRegistry)
#include "tst_registry.moc"
