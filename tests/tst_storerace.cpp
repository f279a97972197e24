// SPDX-License-Identifier: MIT
// Two copies of the game on one store while one of them is slow or stopped
// inside its save: its lock taken over by the other, the other's end of the
// run written without the lock, the holder stopped with SIGSTOP, both ended
// while a third holds the lock; a save killed before its file went in; and a
// store spoiled and put back during the run. At the end the file holds every
// change both copies made, no scratch file is left beside it, and neither
// event loop stalled for a frame. KQ_RACE_TRIES repeats every row.
#include "storecopy.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <csignal>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using storecopy::buildArgs;
using storecopy::Copy;
using storecopy::slowDisk;
using storecopy::StoppedHolder;
using storecopy::StoreFile;
using storecopy::waitFor;

namespace {

// One frame at 60 Hz, in microseconds: the longest a copy's event loop may
// stall while saves wait, exchange and merge again beside it.
constexpr qint64 kFrameUs = 16700;

enum class Race {
    TakenOver,     // A's move slowed 12 s; B takes the lock over after 10 s and writes
    Stopped,       // A stopped with SIGSTOP inside its save, resumed after B wrote
    ExitWithout,   // A's move slowed 5 s; B is told File > Exit and writes without the lock
    SignalWithout, // the same, B ended by SIGTERM
    BothEnd,       // a third process holds the lock, stopped; both copies get SIGTERM together
};

// Both copies on one store: A, whose first move of a save is slowed by
// nSlowMs, switches Tetrad Preview; B switches Flash Away.
struct Pair : StoreFile {
    std::unique_ptr<Copy> a, b;

    bool start(const QString& cBuildA, const QString& cBuildB, int nSlowMs)
    {
        if (!putFirstRun())
            return false;
        a = std::make_unique<Copy>(cFile, slowDisk(nSlowMs, 1), buildArgs(cBuildA));
        b = std::make_unique<Copy>(cFile, QProcessEnvironment::systemEnvironment(), buildArgs(cBuildB));
        if (a->line() != QLatin1String("ready") || b->line() != QLatin1String("ready"))
            return false;
        // The stalls are counted from here.
        a->stall();
        b->stall();
        return true;
    }
    bool bothChanges() const
    {
        return value(QStringLiteral("Startup/Pre")) == QLatin1String("False")
               && value(QStringLiteral("Startup/Flash")) == QLatin1String("False");
    }
    QString values() const
    {
        return QStringLiteral("Pre=%1 Flash=%2")
            .arg(value(QStringLiteral("Startup/Pre")), value(QStringLiteral("Startup/Flash")));
    }
};

int tries()
{
    return std::max(1, qEnvironmentVariableIntValue("KQ_RACE_TRIES"));
}

} // namespace

class TestStoreRace : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void nothingMergedIsReplaced_data();
    void nothingMergedIsReplaced();
    void killedSavesLeaveNothing_data();
    void killedSavesLeaveNothing();
    void spoiledStoreComesBack_data();
    void spoiledStoreComesBack();
};

void TestStoreRace::initTestCase()
{
    // The copies go into a process group of this test's own, whose parent
    // stays in the session: a copy stopped in a group that nothing outside
    // holds any more (this test started from a shell that has since gone)
    // would get SIGHUP and SIGCONT from the system at once.
    ::setpgid(0, 0);
}

void TestStoreRace::nothingMergedIsReplaced_data()
{
    QTest::addColumn<Race>("race");
    QTest::addColumn<QString>("buildA");
    QTest::addColumn<QString>("buildB");
    const QList<QPair<QString, QString>> aPairs {{"1.2.1", "1.2.1"}, {"1.2", "1.2"}, {"1.2.1", "1.2"}};
    const QList<QPair<const char*, Race>> aRaces {{"lock taken over", Race::TakenOver},
                                                  {"holder stopped", Race::Stopped},
                                                  {"exit without the lock", Race::ExitWithout},
                                                  {"SIGTERM without the lock", Race::SignalWithout},
                                                  {"both ended while a third holds the lock", Race::BothEnd}};
    for (const auto& r : aRaces)
        for (const auto& b : aPairs)
            QTest::addRow("%s, %s and %s", r.first, qPrintable(b.first), qPrintable(b.second))
                << r.second << b.first << b.second;
}

void TestStoreRace::nothingMergedIsReplaced()
{
    QFETCH(Race, race);
    QFETCH(QString, buildA);
    QFETCH(QString, buildB);
    for (int nTry = 0; nTry < tries(); ++nTry) {
        Pair p;
        const int nSlowMs = race == Race::TakenOver ? 12000
                            : race == Race::Stopped ? 1000
                            : race == Race::BothEnd ? 0
                                                    : 5000;
        QVERIFY(p.start(buildA, buildB, nSlowMs));
        if (race == Race::BothEnd) {
            StoppedHolder holder(p.cFile + QStringLiteral(".savelock"));
            QVERIFY(holder.stopped());
            p.a->send(QStringLiteral("now pre"));
            p.b->send(QStringLiteral("now flash"));
            p.a->signal(SIGTERM);
            p.b->signal(SIGTERM);
            QVERIFY(p.a->ended(10000) && p.b->ended(10000));
            QVERIFY2(p.bothChanges(), qPrintable(QStringLiteral("try %1: %2").arg(nTry).arg(p.values())));
            continue;
        }
        p.a->send(QStringLiteral("now pre"));
        QVERIFY(p.saving());
        if (race == Race::Stopped)
            p.a->signal(SIGSTOP);
        p.b->send(QStringLiteral("now flash"));
        if (race == Race::ExitWithout)
            p.b->p.write("quit\n");
        if (race == Race::SignalWithout)
            p.b->signal(SIGTERM);
        if (race == Race::Stopped) {
            // B takes the lock of the stopped copy over once it is stale,
            // and writes; then A resumes and its move goes in.
            QVERIFY(p.becomes(QStringLiteral("Startup/Flash"), QStringLiteral("False"), 20000));
            p.a->signal(SIGCONT);
        }
        if (race == Race::ExitWithout || race == Race::SignalWithout)
            QVERIFY(p.b->ended(10000));
        QVERIFY2(waitFor([&] { return p.bothChanges(); }, 30000),
                 qPrintable(QStringLiteral("try %1: %2").arg(nTry).arg(p.values())));
        // Neither event loop waited for a save (A's stood still while it
        // was stopped).
        const qint64 nStallA = race == Race::Stopped ? 0 : p.a->stall();
        const qint64 nStallB = p.b->p.state() == QProcess::NotRunning ? 0 : p.b->stall();
        qInfo("try %d: longest stall %lld us (A), %lld us (B)", nTry, static_cast<long long>(nStallA),
              static_cast<long long>(nStallB));
        QVERIFY2(nStallA >= 0 && nStallA < kFrameUs, qPrintable(QString::number(nStallA)));
        QVERIFY2(nStallB >= 0 && nStallB < kFrameUs, qPrintable(QString::number(nStallB)));
        // Both copies at rest, ended as a player ends them: the file still
        // holds both changes, and nothing is left beside it.
        p.a->send(QStringLiteral("notices"));
        p.a->send(QStringLiteral("quit"));
        if (p.b->p.state() != QProcess::NotRunning)
            p.b->send(QStringLiteral("quit"));
        QVERIFY(p.a->ended(15000) && p.b->ended(15000));
        QCOMPARE(p.a->p.exitCode(), 0);
        QVERIFY2(p.bothChanges(), qPrintable(p.values()));
        QCOMPARE(p.beside(), QStringList());
    }
}

void TestStoreRace::killedSavesLeaveNothing_data()
{
    QTest::addColumn<QString>("build");
    QTest::newRow("1.2.1") << QStringLiteral("1.2.1");
    QTest::newRow("1.2") << QStringLiteral("1.2");
}

void TestStoreRace::killedSavesLeaveNothing()
{
    QFETCH(QString, build);
    for (int nTry = 0; nTry < tries(); ++nTry) {
        Pair p;
        QVERIFY(p.start(build, build, 5000));
        // What an older copy's save leaves when it is killed before its
        // move: QSaveFile's own scratch name, a minute old.
        const QString cOld = p.cFile + QStringLiteral(".Xy12Ab");
        {
            QFile f(cOld);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Startup]\n");
        }
        timeval now {};
        ::gettimeofday(&now, nullptr);
        const timeval tv[2] = {{now.tv_sec - 60, 0}, {now.tv_sec - 60, 0}};
        QVERIFY(::utimes(QFile::encodeName(cOld).constData(), tv) == 0);
        // A is killed inside its save, its new file written and not moved.
        p.a->send(QStringLiteral("now pre"));
        QVERIFY(waitFor([&] { return !p.beside().filter(QStringLiteral(".scratch-")).isEmpty(); }, 5000));
        p.a->p.kill();
        QVERIFY(p.a->ended(5000));
        // The next save that holds the lock removes all of it.
        p.b->send(QStringLiteral("now flash"));
        p.b->send(QStringLiteral("notices"));
        QVERIFY(p.becomes(QStringLiteral("Startup/Flash"), QStringLiteral("False"), 5000));
        QCOMPARE(p.beside(), QStringList());
        p.b->send(QStringLiteral("quit"));
        QVERIFY(p.b->ended(15000));
    }
}

void TestStoreRace::spoiledStoreComesBack_data()
{
    QTest::addColumn<QString>("spoil");
    QTest::addColumn<QString>("cause"); // what the failed save names
    QTest::addColumn<bool>("exit");     // put back good, the run ends; else the next save comes first
    const QList<QList<const char*>> aSpoils {{"a folder", "folder", "it is a folder, not a file"},
                                             {"a FIFO", "fifo", "it is a FIFO, not a file"},
                                             {"a link to /dev/zero", "zero", "it is a device, not a file"},
                                             {"past 1 MiB", "large", "bytes long, more than the 1048576 bytes"},
                                             {"unreadable", "unreadable", "the file cannot be read"}};
    for (const auto& a : aSpoils)
        for (const bool bExit : {false, true})
            QTest::addRow("%s, then %s", a[0], bExit ? "the exit" : "a save")
                << QString(a[1]) << QString(a[2]) << bExit;
}

void TestStoreRace::spoiledStoreComesBack()
{
    QFETCH(QString, spoil);
    QFETCH(QString, cause);
    QFETCH(bool, exit);
    if (spoil == "unreadable" && ::geteuid() == 0)
        QSKIP("root reads a file whatever its permissions");
    for (int nTry = 0; nTry < tries(); ++nTry) {
        StoreFile f;
        QVERIFY(f.putFirstRun());
        const QString cGood = f.dir.filePath(QStringLiteral("good"));
        QVERIFY(QFile::copy(f.cFile, cGood));
        Copy a(f.cFile);
        QCOMPARE(a.line(), QStringLiteral("ready"));
        // Spoiled while the game runs, and a change saved meanwhile.
        QVERIFY(QFile::remove(f.cFile));
        if (spoil == "folder") {
            QVERIFY(QDir().mkdir(f.cFile));
        } else if (spoil == "fifo") {
            QVERIFY(::mkfifo(QFile::encodeName(f.cFile).constData(), 0600) == 0);
        } else if (spoil == "zero") {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), f.cFile));
        } else if (spoil == "large") {
            QFile big(f.cFile);
            QVERIFY(big.open(QIODevice::WriteOnly));
            big.write(QByteArray(2 * 1024 * 1024, 'x'));
        } else {
            QVERIFY(QFile::copy(cGood, f.cFile));
            QVERIFY(QFile::setPermissions(f.cFile, {}));
        }
        a.send(QStringLiteral("flash"));
        QVERIFY2(a.says(cause, 5000), qPrintable(a.errors()));
        // Put back good: the next save writes the change made while it was
        // spoiled, or the exit does.
        if (spoil == "folder") {
            QVERIFY(QDir().rmdir(f.cFile));
        } else {
            QFile::setPermissions(f.cFile, QFile::ReadOwner | QFile::WriteOwner);
            QVERIFY(QFile::remove(f.cFile));
        }
        QVERIFY(QFile::copy(cGood, f.cFile));
        if (!exit) {
            a.send(QStringLiteral("pre"));
            QCOMPARE(f.value(QStringLiteral("Startup/Flash")), QStringLiteral("False"));
            QCOMPARE(f.value(QStringLiteral("Startup/Pre")), QStringLiteral("False"));
        }
        a.send(QStringLiteral("quit"));
        QVERIFY(a.ended(15000));
        QCOMPARE(a.p.exitCode(), 0);
        QCOMPARE(f.value(QStringLiteral("Startup/Flash")), QStringLiteral("False"));
        QCOMPARE(f.value(QStringLiteral("Startup/Pre")), exit ? QStringLiteral("True") : QStringLiteral("False"));
        QVERIFY2(!a.errors().contains(QLatin1String("cannot be written")), qPrintable(a.errors()));
    }
}

QTEST_MAIN(TestStoreRace)
#include "tst_storerace.moc"
