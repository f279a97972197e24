// SPDX-License-Identifier: MIT
// Two copies on the registry store: the lock between them (a file in the
// per-user data folder held with LockFileEx) keeps one save out while
// another holds it, in this process and from a second one, and lets go when
// its holder is ended however it ends; two copies' saves merge, each keeping
// the other's change; and a failed save names the registry key.
#include "scores/keeping.h"
#include "scores/settings.h"
#include "store/nativestore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <cstring>

namespace {

const QString kKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Kelvarin_QX1");

QString raw(const QString& cPath)
{
    return QSettings(kKey, QSettings::NativeFormat).value(cPath).toString();
}

// The second copy: takes the store's lock, says so and holds it until it is
// ended.
int holdTheLock()
{
    store::NativeStore s;
    const std::unique_ptr<store::Save> pSave = s.beginSave(scores::kApp, 5000);
    if (!pSave)
        return 1;
    std::fputs("held\n", stdout);
    std::fflush(stdout);
    for (;;)
        QThread::msleep(1000);
}

} // namespace

class TstTwoCopies : public QObject {
    Q_OBJECT
private slots:
    void init() { QSettings(kKey, QSettings::NativeFormat).clear(); }
    void cleanupTestCase() { QSettings(kKey, QSettings::NativeFormat).clear(); }

    void oneSaveAtATime()
    {
        store::NativeStore a, b;
        std::unique_ptr<store::Save> pA = a.beginSave(scores::kApp, 0);
        QVERIFY(pA && pA->locked());
        QElapsedTimer t;
        t.start();
        QVERIFY(!b.beginSave(scores::kApp, 300));
        QVERIFY(t.elapsed() >= 250);
        // The end of a run writes without it, and says it had none.
        const std::unique_ptr<store::Save> pEnd = b.beginSave(scores::kApp, 0, store::SettingsStore::Lock::IfFree);
        QVERIFY(pEnd && !pEnd->locked());
        pA.reset();
        const std::unique_ptr<store::Save> pB = b.beginSave(scores::kApp, 0);
        QVERIFY(pB && pB->locked());
    }

    void anotherProcessHoldsIt()
    {
        QProcess holder;
        holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("hold")});
        QVERIFY(holder.waitForStarted(30000));
        QVERIFY(holder.waitForReadyRead(30000));
        QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));
        store::NativeStore s;
        QVERIFY(!s.beginSave(scores::kApp, 300));
        // Ended outright, as a crash or Task Manager ends it: the system
        // lets its lock go.
        holder.kill();
        QVERIFY(holder.waitForFinished(30000));
        QTRY_VERIFY_WITH_TIMEOUT(s.beginSave(scores::kApp, 200) != nullptr, 10000);
    }

    void savesMerge()
    {
        // Both copies began on the first run's values; A switched Tetrad
        // Preview, B Flash Away.
        store::NativeStore a, b;
        const scores::Kept kFirst = scores::firstRunValues();
        scores::Changes c {kFirst, false, {}, true};
        scores::Kept kA = kFirst;
        kA.bPre = false;
        scores::Kept kB = kFirst;
        kB.bFlash = false;
        QVERIFY(scores::saveMerged(a, kA, c, {true}, 1000).bSaved);
        c.bSeed = false;
        QVERIFY(scores::saveMerged(b, kB, c, {true}, 1000).bSaved);
        QCOMPARE(raw("Startup/Pre"), QStringLiteral("False"));
        QCOMPARE(raw("Startup/Flash"), QStringLiteral("False"));
        QCOMPARE(raw("Startup/First"), QStringLiteral("No"));
    }

    void failureNamesTheKey() { QCOMPARE(store::NativeStore().location(scores::kApp), kKey); }
};

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "hold") == 0) {
        QCoreApplication app(argc, argv);
        return holdTheLock();
    }
    QCoreApplication app(argc, argv);
    TstTwoCopies t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_twocopies.moc"
