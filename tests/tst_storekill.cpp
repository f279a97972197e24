// SPDX-License-Identifier: MIT
// A game killed while it saves its settings leaves the store whole: it
// holds the values from before the save or the saved ones, never a mix of
// the two and never an empty or half-written file. Real processes of the
// save helper are killed with SIGKILL at moments spread over their save.
#include "savevalues.h"
#include "store/nativestore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <random>
#include <thread>

namespace {

// Starts the helper on the file and waits until it says its save begins.
bool startSaving(QProcess& p, const QString& cMode, const QString& cFile)
{
    p.start(QStringLiteral(KQ_SAVEHELPER), {cMode, cFile});
    if (!p.waitForStarted(10000))
        return false;
    QByteArray cOut;
    while (!cOut.contains("saving")) {
        if (!p.waitForReadyRead(30000))
            return false;
        cOut += p.readAllStandardOutput();
    }
    return true;
}

QString describe(const QStringList& aGot)
{
    const QStringList aOld = savevalues::oldValues();
    const QStringList aNew = savevalues::newValues();
    QStringList a;
    for (qsizetype i = 0; i < savevalues::kKeys.size(); ++i)
        a << QStringLiteral("%1 %2").arg(
            savevalues::kKeys[i], aGot.value(i) == aOld[i]   ? QStringLiteral("old")
                                  : aGot.value(i) == aNew[i] ? QStringLiteral("new")
                                                             : QStringLiteral("\"%1\"").arg(aGot.value(i).left(20)));
    return a.join(QStringLiteral(", "));
}

} // namespace

class TestStoreKill : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSaving_data();
    void killedWhileSaving();
};

void TestStoreKill::killedWhileSaving_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("kills");
    QTest::newRow("closing the window saves once") << "exit" << 120;
    QTest::newRow("saving over and over") << "loop" << 60;
}

void TestStoreKill::killedWhileSaving()
{
    QFETCH(QString, mode);
    QFETCH(int, kills);
    QTemporaryDir dir;
    const QString cFile = dir.filePath(QStringLiteral("Kelvarin_QX1.conf"));
    auto putOld = [&] {
        store::NativeStore s(cFile);
        return savevalues::write(s, savevalues::oldValues());
    };

    // How long one save takes here, from the moment the helper says it
    // begins to the end of the process: the kills are spread over that span.
    QVERIFY(putOld());
    qint64 nSpan = 0;
    if (mode == QLatin1String("exit")) {
        QProcess p;
        QVERIFY(startSaving(p, mode, cFile));
        QElapsedTimer t;
        t.start();
        QVERIFY(p.waitForFinished(30000));
        nSpan = t.nsecsElapsed() / 1000;
        store::NativeStore s(cFile);
        QCOMPARE(savevalues::read(s), savevalues::newValues());
    } else {
        nSpan = 20000;
    }

    std::mt19937 g(20240611);
    int nOld = 0, nNew = 0;
    for (int i = 0; i < kills; ++i) {
        QVERIFY(putOld());
        QProcess p;
        QVERIFY(startSaving(p, mode, cFile));
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<qint64>(0, nSpan * 3 / 2)(g)));
        ::kill(static_cast<pid_t>(p.processId()), SIGKILL);
        QVERIFY(p.waitForFinished(30000));

        QFile f(cFile);
        QVERIFY2(f.exists() && f.size() > 0, "the store is gone or empty");
        store::NativeStore s(cFile);
        const QStringList aGot = savevalues::read(s);
        if (aGot == savevalues::oldValues())
            ++nOld;
        else if (aGot == savevalues::newValues())
            ++nNew;
        else
            QFAIL(qPrintable(QStringLiteral("kill %1 left a mixed store: %2").arg(i).arg(describe(aGot))));
    }
    // What a kill may leave behind besides the store: a temporary file of
    // the save, or the lock of the killed process.
    const QStringList aLeft = QDir(dir.path()).entryList(QDir::Files).filter(QStringLiteral("Kelvarin_QX1.conf."));
    qInfo("killed %d saving processes: %d left the old values, %d the new ones, none a mix; %lld other files left",
          kills, nOld, nNew, static_cast<long long>(aLeft.size()));
    // Kills that all came before the save, or all after it, would show nothing.
    QVERIFY2(nOld > 0 && nNew > 0, "the kills missed the save");
}

QTEST_MAIN(TestStoreKill)
#include "tst_storekill.moc"
