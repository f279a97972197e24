// SPDX-License-Identifier: MIT
// Copies of the game on one store while saves are slow, while another copy
// holds a lock of the store and is stopped there, when a signal comes during
// the start, and on a store far too large to be the game's. Every case runs
// real processes with real signals and real lock files; a slow disk is an
// LD_PRELOAD library that delays the move ending each save of the store.
//
// The game keeps playing: while a save waits or is slow, the event loop of
// each copy never stops turning for longer than a frame (16.7 ms), so a key
// pressed then is handled and painted within that frame.
#include "storecopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <random>
#include <sys/stat.h>
#include <thread>

namespace {

using storecopy::buildArgs;
using storecopy::Copy;
using storecopy::slowDisk;
using storecopy::StoppedHolder;
using storecopy::StoreFile;

constexpr qint64 kFrameUs = 16700;

// Whether a running process has a handler of its own for nSignal.
bool catches(qint64 nPid, int nSignal)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(nPid));
    if (!f.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& c : f.readAll().split('\n'))
        if (c.startsWith("SigCgt:"))
            return (c.mid(7).trimmed().toULongLong(nullptr, 16) >> (nSignal - 1)) & 1;
    return false;
}

// The peak memory of a running process, in kB.
qint64 peakKb(qint64 nPid)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(nPid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& c : f.readAll().split('\n'))
        if (c.startsWith("VmHWM:"))
            return c.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

} // namespace

class TestStoreLocks : public QObject {
    Q_OBJECT
private slots:
    void slowSavesKeepEveryChange_data();
    void slowSavesKeepEveryChange();
    void signalDuringSlowSave_data();
    void signalDuringSlowSave();
    void stoppedHolder_data();
    void stoppedHolder();
    void signalDuringStart_data();
    void signalDuringStart();
    void oversizedStore_data();
    void oversizedStore();
};

void TestStoreLocks::slowSavesKeepEveryChange_data()
{
    QTest::addColumn<QString>("build");
    QTest::newRow("1.2.1") << "1.2.1";
    QTest::newRow("1.2") << "1.2";
}

void TestStoreLocks::slowSavesKeepEveryChange()
{
    QFETCH(QString, build);
    StoreFile f;
    QVERIFY(f.putFirstRun());
    // Each save of the store takes half a second more than the disk needs,
    // more than a save waits for the lock in one try.
    Copy a(f.cFile, slowDisk(500), buildArgs(build));
    Copy b(f.cFile, slowDisk(500), buildArgs(build));
    QCOMPARE(a.line(), QStringLiteral("ready"));
    QCOMPARE(b.line(), QStringLiteral("ready"));
    a.stall();
    b.stall();

    // 20 rounds, each copy in turn switching and entering, without waiting
    // for the saves: A switches Flash Away and Tetrad Preview five times
    // each (both end off), B chooses starting levels (the last is 3), and
    // each enters a score one round in two, higher every round.
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 20; ++i) {
        Copy& cSwitch = i % 2 == 0 ? a : b;
        Copy& cEnter = i % 2 == 0 ? b : a;
        if (i % 2 == 0)
            cSwitch.send(i % 4 == 0 ? QStringLiteral("now flash") : QStringLiteral("now pre"));
        else
            cSwitch.send(QStringLiteral("now level %1").arg(i % 16));
        cEnter.send(QStringLiteral("now enter %1 %2%3").arg(30000 + 100 * i).arg(i % 2 == 0 ? "B" : "A").arg(i));
        // The next round comes while a save of this one is under way.
        QVERIFY(f.saving());
    }
    const qint64 nStallA = a.stall();
    const qint64 nStallB = b.stall();
    // Every change reaches the file: the copies answer once their saves
    // have ended.
    a.send(QStringLiteral("notices"));
    b.send(QStringLiteral("notices"));
    const qint64 nRounds = t.elapsed();
    qInfo("20 rounds with saves of 500 ms and more: longest stall %lld us (A), %lld us (B); all saved after %lld ms",
          static_cast<long long>(nStallA), static_cast<long long>(nStallB), static_cast<long long>(nRounds));
    QVERIFY2(nStallA >= 0 && nStallA < kFrameUs, qPrintable(QString::number(nStallA)));
    QVERIFY2(nStallB >= 0 && nStallB < kFrameUs, qPrintable(QString::number(nStallB)));
    const QString cLast = QStringLiteral("A19 31900|B18 31800|A17 31700|B16 31600");
    QCOMPARE(f.table(), cLast);
    QCOMPARE(f.value(QStringLiteral("Startup/Flash")), QStringLiteral("False"));
    QCOMPARE(f.value(QStringLiteral("Startup/Pre")), QStringLiteral("False"));
    QCOMPARE(f.value(QStringLiteral("Startup/Level")), QStringLiteral("3"));
    // Each window shows its own entries, and the table its last save
    // wrote: another copy's later entries reach it with its next save. The
    // copy that saved last shows the file's table.
    const QString cShownA = a.send(QStringLiteral("table"));
    const QString cShownB = b.send(QStringLiteral("table"));
    QVERIFY2(cShownA.contains(QLatin1String("A19 31900")) && cShownA.contains(QLatin1String("A17 31700")),
             qPrintable(cShownA));
    QVERIFY2(cShownB.contains(QLatin1String("B18 31800")) && cShownB.contains(QLatin1String("B16 31600")),
             qPrintable(cShownB));
    QVERIFY2(cShownA == cLast || cShownB == cLast, qPrintable(cShownA + QLatin1String(" / ") + cShownB));
    a.send(QStringLiteral("quit"));
    b.send(QStringLiteral("quit"));
    QVERIFY(a.ended() && b.ended());
    QCOMPARE(a.p.exitCode(), 0);
    QCOMPARE(b.p.exitCode(), 0);
    QCOMPARE(f.table(), cLast);
    QCOMPARE(f.value(QStringLiteral("Startup/Level")), QStringLiteral("3"));
    const QString cErr = a.errors() + b.errors();
    QVERIFY2(!cErr.contains(QLatin1String("without")), qPrintable(cErr));
    // The saves did meet: a copy found the lock held longer than one try.
    QVERIFY2(cErr.contains(QLatin1String("the save waits for it")), qPrintable(cErr));
    QCOMPARE(f.beside(), QStringList());
}

void TestStoreLocks::signalDuringSlowSave_data()
{
    slowSavesKeepEveryChange_data();
}

void TestStoreLocks::signalDuringSlowSave()
{
    // A save that takes 5 s, and SIGTERM while it runs: the game ends within
    // 3 s all the same, and the store is the old one or the new one.
    QFETCH(QString, build);
    StoreFile f;
    QVERIFY(f.putFirstRun());
    Copy g(f.cFile, slowDisk(5000), buildArgs(build));
    QCOMPARE(g.line(), QStringLiteral("ready"));
    g.send(QStringLiteral("now flash"));
    QVERIFY(f.saving());
    QVERIFY(g.stall() < kFrameUs);
    QElapsedTimer t;
    t.start();
    g.signal(SIGTERM);
    QVERIFY(g.ended(10000));
    const qint64 nEnd = t.elapsed();
    qInfo("SIGTERM during a save of 5 s: ended after %lld ms", static_cast<long long>(nEnd));
    QCOMPARE(g.p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(g.p.exitCode(), 128 + SIGTERM);
    QVERIFY2(nEnd < 3000, qPrintable(QString::number(nEnd)));
    store::NativeStore s(f.cFile);
    const QStringList aGot = savevalues::read(s);
    QStringList aNew = savevalues::oldValues();
    aNew[savevalues::kKeys.indexOf(QStringLiteral("Startup/Flash"))] = QStringLiteral("False");
    QVERIFY2(aGot == savevalues::oldValues() || aGot == aNew, qPrintable(aGot.join(QLatin1Char(','))));
}

void TestStoreLocks::stoppedHolder_data()
{
    QTest::addColumn<QString>("lock");   // the lock file's ending
    QTest::addColumn<bool>("takenOver"); // held past the stale time, else its holder killed
    QTest::addColumn<bool>("quit");      // the run then ends by File > Exit, else by SIGTERM
    QTest::addColumn<QString>("build");
    for (const char* cBuild : {"1.2.1", "1.2"}) {
        QTest::addRow("the game's lock, holder killed, then SIGTERM, %s", cBuild)
            << ".savelock" << false << false << cBuild;
        QTest::addRow("the game's lock, held past the stale time, then File > Exit, %s", cBuild)
            << ".savelock" << true << true << cBuild;
        QTest::addRow("QSettings' lock, holder killed, then File > Exit, %s", cBuild)
            << ".lock" << false << true << cBuild;
        QTest::addRow("QSettings' lock, held past the stale time, then SIGTERM, %s", cBuild)
            << ".lock" << true << false << cBuild;
    }
}

void TestStoreLocks::stoppedHolder()
{
    QFETCH(QString, lock);
    QFETCH(bool, takenOver);
    QFETCH(bool, quit);
    QFETCH(QString, build);
    StoreFile f;
    QVERIFY(f.putFirstRun());
    const QString cFile = f.cFile;
    Copy g(cFile, QProcessEnvironment::systemEnvironment(), buildArgs(build));
    QCOMPARE(g.line(), QStringLiteral("ready"));

    // A change while another copy is stopped holding the lock: nothing is
    // written, and the game plays on while the save tries again.
    {
        StoppedHolder h(cFile + lock);
        QVERIFY(h.stopped());
        g.stall();
        g.send(QStringLiteral("now flash"));
        QVERIFY(g.says(QStringLiteral("the save waits for it"), 5000));
        const qint64 nStall = g.stall();
        QCOMPARE(f.value(QStringLiteral("Startup/Flash")), QStringLiteral("True"));
        qInfo("holder stopped: longest stall %lld us", static_cast<long long>(nStall));
        QVERIFY2(nStall >= 0 && nStall < kFrameUs, qPrintable(QString::number(nStall)));
        // Then the lock is had, from a dead holder at once, from a live one
        // once it has held it past the stale time.
        if (takenOver)
            QVERIFY(h.age(store::NativeStore::kStaleLockMs + 500));
        else
            h.end();
        QVERIFY2(f.becomes(QStringLiteral("Startup/Flash"), QStringLiteral("False"), 3000),
                 "the change did not reach the store");
        QVERIFY(g.stall() < kFrameUs);
    }

    // The end of the run while a stopped copy holds the lock: the game ends
    // within 3 s, in order, its change written without the lock after all,
    // and says so; in a box too, unless a signal ended it.
    StoppedHolder h(cFile + lock);
    QVERIFY(h.stopped());
    g.send(QStringLiteral("now pre"));
    QElapsedTimer t;
    t.start();
    QString cBox;
    if (quit) {
        g.p.write("quit\n");
        for (QString c = g.line(10000); !c.isNull() && cBox.isEmpty(); c = g.line(10000))
            if (c.startsWith(QLatin1String("notice at the end: ")))
                cBox = c;
    } else {
        g.signal(SIGTERM);
    }
    QVERIFY(g.ended(10000));
    const qint64 nEnd = t.elapsed();
    qInfo("%s with the lock held: ended after %lld ms", quit ? "File > Exit" : "SIGTERM", static_cast<long long>(nEnd));
    QCOMPARE(g.p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(g.p.exitCode(), quit ? 0 : 128 + SIGTERM);
    QVERIFY2(nEnd < 3000, qPrintable(QString::number(nEnd)));
    if (quit)
        QVERIFY2(cBox.contains(cFile) && cBox.contains(QLatin1String("saved without it")), qPrintable(cBox));
    else
        QVERIFY(!QString::fromUtf8(g.p.readAllStandardOutput()).contains(QLatin1String("notice at the end")));
    QCOMPARE(f.value(QStringLiteral("Startup/Pre")), QStringLiteral("False"));
    QCOMPARE(f.value(QStringLiteral("Startup/Flash")), QStringLiteral("False"));
    const QString cErr = g.errors();
    QVERIFY2(cErr.contains(QLatin1String("saved without it")), qPrintable(cErr));
}

void TestStoreLocks::signalDuringStart_data()
{
    QTest::addColumn<QString>("program");
    QTest::newRow("kelvarin") << KQ_KELVARIN;
    QTest::newRow("kelvarin-1.2") << KQ_KELVARIN12;
}

void TestStoreLocks::signalDuringStart()
{
    QFETCH(QString, program);
    std::mt19937 g(20241226);
    int nBeforeWindow = 0;
    qint64 nLoadUs = 0;
    for (int i = 0; i < 30; ++i) {
        QTemporaryDir dir;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, {});
        QVERIFY(p.waitForStarted(10000));
        // Until the loader has brought in the libraries and main has begun,
        // no program can act on a signal: "after the start" counts from
        // there, when the process shows SIGTERM caught.
        QElapsedTimer tLoad;
        tLoad.start();
        while (!catches(p.processId(), SIGTERM) && p.state() == QProcess::Running && tLoad.elapsed() < 10000)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        nLoadUs = std::max(nLoadUs, tLoad.nsecsElapsed() / 1000);
        // The signal at a moment drawn from the first 100 ms: the moment
        // itself is what this case tries.
        const int nDelay = std::uniform_int_distribution<int>(0, 100)(g);
        std::this_thread::sleep_for(std::chrono::milliseconds(nDelay));
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        QVERIFY(p.waitForFinished(3000));
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 128 + SIGTERM,
                 qPrintable(QStringLiteral("SIGTERM %1 ms after the start: status %2, code %3")
                                .arg(nDelay)
                                .arg(p.exitStatus())
                                .arg(p.exitCode())));
        // Nothing torn: no store, or the whole first-run store.
        const QString cFile = dir.filePath(QStringLiteral("Kelvarin_QX1.conf"));
        if (!QFileInfo::exists(cFile)) {
            ++nBeforeWindow;
            continue;
        }
        store::NativeStore s(cFile);
        const QStringList aGot = savevalues::read(s);
        QCOMPARE(aGot, savevalues::oldValues());
    }
    qInfo("30 SIGTERMs 0-100 ms after main began (at most %lld us after exec), all ended with 143; %d before the "
          "store was made",
          static_cast<long long>(nLoadUs), nBeforeWindow);
}

void TestStoreLocks::oversizedStore_data()
{
    QTest::addColumn<QString>("build");
    QTest::newRow("1.2.1") << "1.2.1";
    QTest::newRow("1.2") << "1.2";
}

void TestStoreLocks::oversizedStore()
{
    QFETCH(QString, build);
    // Start, switch an option, SIGTERM: the peak memory and the time to end,
    // and what the game said.
    struct Run {
        qint64 nPeakKb = -1;
        qint64 nEndMs = -1;
        int nCode = -1;
        QString cTable;
        QString cNotices;
        QStringList aSaid;
    };
    auto run = [&](const QString& cFile) {
        Run r;
        Copy g(cFile, QProcessEnvironment::systemEnvironment(), buildArgs(build));
        if (g.line() != QLatin1String("ready"))
            return r;
        g.send(QStringLiteral("flash"));
        r.cTable = g.send(QStringLiteral("table"));
        r.cNotices = g.send(QStringLiteral("notices"));
        r.nPeakKb = peakKb(g.p.processId());
        QElapsedTimer t;
        t.start();
        g.signal(SIGTERM);
        if (!g.ended(10000))
            return r;
        r.nEndMs = t.elapsed();
        r.nCode = g.p.exitStatus() == QProcess::NormalExit ? g.p.exitCode() : -1;
        r.aSaid =
            QString::fromUtf8(g.p.readAllStandardError()).split(QLatin1Char('\n')).filter(QStringLiteral("kelvarin:"));
        return r;
    };

    QTemporaryDir dir;
    const QString cNormal = dir.filePath(QStringLiteral("normal/Kelvarin_QX1.conf"));
    {
        store::NativeStore s(cNormal);
        QVERIFY(savevalues::write(s, savevalues::oldValues()));
    }
    const Run rNormal = run(cNormal);
    QCOMPARE(rNormal.nCode, 128 + SIGTERM);

    // 50 MB of keys, as a store that something else filled would hold.
    const QString cFile = dir.filePath(QStringLiteral("big/Kelvarin_QX1.conf"));
    QVERIFY(QDir().mkpath(QFileInfo(cFile).absolutePath()));
    constexpr qint64 kSize = 50 * 1024 * 1024;
    {
        QFile f(cFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QByteArray cBlock = "[Startup]\nFirst=No\nLevel=3\n[More]\n";
        for (int k = 0; cBlock.size() < 1024 * 1024; ++k)
            cBlock += "Key" + QByteArray::number(k) + "=a,b,c,d,e,f,g,h\n";
        while (f.size() + cBlock.size() <= kSize)
            f.write(cBlock);
        f.write(QByteArray(kSize - f.size(), '\n'));
    }
    QFile f(cFile);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray cHead = f.read(4096);
    f.close();
    const QDateTime tBefore = QFileInfo(cFile).lastModified();

    const Run rBig = run(cFile);
    qInfo("50 MB store: ended %lld ms after SIGTERM, peak %lld kB; a normal store: %lld ms, %lld kB",
          static_cast<long long>(rBig.nEndMs), static_cast<long long>(rBig.nPeakKb),
          static_cast<long long>(rNormal.nEndMs), static_cast<long long>(rNormal.nPeakKb));
    QCOMPARE(rBig.nCode, 128 + SIGTERM);
    QVERIFY2(rBig.nEndMs >= 0 && rBig.nEndMs < 1000, qPrintable(QString::number(rBig.nEndMs)));
    QVERIFY2(rBig.nPeakKb > 0 && rBig.nPeakKb * 10 <= rNormal.nPeakKb * 12,
             qPrintable(QStringLiteral("%1 kB against %2 kB").arg(rBig.nPeakKb).arg(rNormal.nPeakKb)));
    // The window answers, on the first-run values, and says so once.
    QCOMPARE(rBig.cTable, QStringLiteral("Vesk 25243|Oru 10370|Iba 7200|Dorn 1200"));
    QCOMPARE(rBig.cNotices, QStringLiteral("notices=1"));
    QCOMPARE(rBig.aSaid.size(), 1);
    QVERIFY2(rBig.aSaid[0].contains(cFile) && rBig.aSaid[0].contains(QString::number(kSize)),
             qPrintable(rBig.aSaid[0]));
    // The file untouched, and nothing beside it.
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.size(), kSize);
    QCOMPARE(f.read(4096), cHead);
    QCOMPARE(QFileInfo(cFile).lastModified(), tBefore);
    QCOMPARE(QDir(QFileInfo(cFile).absolutePath()).entryList(QDir::Files | QDir::Hidden),
             QStringList {QStringLiteral("Kelvarin_QX1.conf")});
}

QTEST_MAIN(TestStoreLocks)
#include "tst_storelocks.moc"
