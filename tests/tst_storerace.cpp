// SPDX-License-Identifier: MIT
// Two copies of the game on one store while one of them is slow or stopped
// inside its save: its lock taken over by the other, the other's end of the
// run written without the lock, the holder stopped with SIGSTOP, a save
// killed before its file went in, and a store spoiled and put back during
// the run. At the end the file holds every change both copies made, and no
// scratch file is left beside it. KQ_RACE_TRIES repeats every row.
#include "savevalues.h"
#include "store/nativestore.h"
#include "storecopy.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <chrono>
#include <csignal>
#include <sys/stat.h>
#include <sys/time.h>
#include <thread>
#include <unistd.h>

using storecopy::Copy;

namespace {

QString valueOf(const QString& cFile, const QString& cKey)
{
    store::NativeStore s(cFile);
    return savevalues::read(s).value(savevalues::kKeys.indexOf(cKey));
}

// Waits, a bounded time, until fDone holds.
template<typename F>
bool waitFor(F fDone, int nWaitMs)
{
    QElapsedTimer t;
    t.start();
    while (!fDone()) {
        if (t.elapsed() > nWaitMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

QStringList buildArgs(const QString& cBuild)
{
    return cBuild == QLatin1String("1.2") ? QStringList {QStringLiteral("1.2")} : QStringList {};
}

enum class Race {
    TakenOver,     // A's move slowed 12 s; B takes the lock over after 10 s and writes
    Stopped,       // A stopped with SIGSTOP inside its save, resumed after B wrote
    ExitWithout,   // A's move slowed 5 s; B is told File > Exit and writes without the lock
    SignalWithout, // the same, B ended by SIGTERM
    BothEnd,       // a third process holds the lock, stopped; both copies get SIGTERM together
};

// Both copies on one store: A switches Tetrad Preview, B Flash Away.
struct Pair {
    QTemporaryDir dir;
    QString cFile = dir.filePath(QStringLiteral("Kelvarin_QX1.conf"));
    std::unique_ptr<Copy> a, b;

    bool start(const QString& cBuildA, const QString& cBuildB, int nSlowMs)
    {
        if (!savevalues::write(*std::make_unique<store::NativeStore>(cFile), savevalues::oldValues()))
            return false;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KQ_SLOWSAVE));
        env.insert(QStringLiteral("KQ_SLOW_NAME"), QStringLiteral("/Kelvarin_QX1.conf"));
        env.insert(QStringLiteral("KQ_SLOW_MS"), QString::number(nSlowMs));
        env.insert(QStringLiteral("KQ_SLOW_TIMES"), QStringLiteral("1"));
        a = std::make_unique<Copy>(cFile, env, buildArgs(cBuildA));
        b = std::make_unique<Copy>(cFile, QProcessEnvironment::systemEnvironment(), buildArgs(cBuildB));
        return a->line() == QLatin1String("ready") && b->line() == QLatin1String("ready");
    }
    // A holds the lock, inside its slowed save.
    bool aSaving()
    {
        return waitFor([&] { return QFile::exists(cFile + QStringLiteral(".savelock")); }, 5000);
    }
    bool bothChanges()
    {
        return valueOf(cFile, QStringLiteral("Startup/Pre")) == QLatin1String("False")
               && valueOf(cFile, QStringLiteral("Startup/Flash")) == QLatin1String("False");
    }
    QStringList leftBeside() const
    {
        QStringList a = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
        a.removeAll(QStringLiteral("Kelvarin_QX1.conf"));
        return a;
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
            // A process that took the game's lock and was stopped holding it.
            QProcess holder;
            holder.start(QStringLiteral(KQ_SAVEHELPER),
                         {QStringLiteral("hold"), p.cFile + QStringLiteral(".savelock")});
            QVERIFY(holder.waitForReadyRead(10000));
            p.a->send(QStringLiteral("now pre"));
            p.b->send(QStringLiteral("now flash"));
            p.a->signal(SIGTERM);
            p.b->signal(SIGTERM);
            QVERIFY(p.a->ended(10000) && p.b->ended(10000));
            ::kill(static_cast<pid_t>(holder.processId()), SIGKILL);
            QVERIFY(holder.waitForFinished(5000));
            QVERIFY2(p.bothChanges(),
                     qPrintable(QStringLiteral("try %1: Pre=%2 Flash=%3")
                                    .arg(nTry)
                                    .arg(valueOf(p.cFile, "Startup/Pre"), valueOf(p.cFile, "Startup/Flash"))));
            continue;
        }
        p.a->send(QStringLiteral("now pre"));
        QVERIFY(p.aSaving());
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
            QVERIFY(waitFor([&] { return valueOf(p.cFile, QStringLiteral("Startup/Flash")) == "False"; }, 20000));
            p.a->signal(SIGCONT);
        }
        if (race == Race::ExitWithout || race == Race::SignalWithout)
            QVERIFY(p.b->ended(10000));
        QVERIFY2(waitFor([&] { return p.bothChanges(); }, 30000),
                 qPrintable(QStringLiteral("try %1: Pre=%2 Flash=%3")
                                .arg(nTry)
                                .arg(valueOf(p.cFile, "Startup/Pre"), valueOf(p.cFile, "Startup/Flash"))));
        // Both copies at rest, ended as a player ends them: the file still
        // holds both changes, and nothing is left beside it.
        p.a->send(QStringLiteral("notices"));
        p.a->send(QStringLiteral("quit"));
        if (p.b->p.state() != QProcess::NotRunning)
            p.b->send(QStringLiteral("quit"));
        QVERIFY(p.a->ended(15000) && p.b->ended(15000));
        QCOMPARE(p.a->p.exitCode(), 0);
        QVERIFY(p.bothChanges());
        QCOMPARE(p.leftBeside(), QStringList());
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
        QVERIFY(p.aSaving());
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        p.a->p.kill();
        QVERIFY(p.a->ended(5000));
        QVERIFY(!p.leftBeside().isEmpty());
        // The next save that holds the lock removes all of it.
        p.b->send(QStringLiteral("now flash"));
        p.b->send(QStringLiteral("notices"));
        QVERIFY(waitFor([&] { return valueOf(p.cFile, QStringLiteral("Startup/Flash")) == "False"; }, 5000));
        QCOMPARE(p.leftBeside(), QStringList());
        p.b->send(QStringLiteral("quit"));
        QVERIFY(p.b->ended(15000));
    }
}

void TestStoreRace::spoiledStoreComesBack_data()
{
    QTest::addColumn<QString>("spoil");
    QTest::newRow("a folder") << QStringLiteral("folder");
    QTest::newRow("a FIFO") << QStringLiteral("fifo");
    QTest::newRow("a link to /dev/zero") << QStringLiteral("zero");
    QTest::newRow("past 1 MiB") << QStringLiteral("large");
    QTest::newRow("unreadable") << QStringLiteral("unreadable");
}

void TestStoreRace::spoiledStoreComesBack()
{
    QFETCH(QString, spoil);
    if (spoil == "unreadable" && ::geteuid() == 0)
        QSKIP("root reads a file whatever its permissions");
    QTemporaryDir dir;
    const QString cFile = dir.filePath(QStringLiteral("Kelvarin_QX1.conf"));
    {
        store::NativeStore s(cFile);
        QVERIFY(savevalues::write(s, savevalues::oldValues()));
    }
    QFile::copy(cFile, cFile + QStringLiteral(".good"));
    Copy a(cFile);
    QCOMPARE(a.line(), QStringLiteral("ready"));
    // Spoiled while the game runs, and a change saved meanwhile.
    QFile::remove(cFile);
    if (spoil == "folder")
        QVERIFY(QDir().mkdir(cFile));
    else if (spoil == "fifo")
        QVERIFY(::mkfifo(QFile::encodeName(cFile).constData(), 0600) == 0);
    else if (spoil == "zero")
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), cFile));
    else if (spoil == "large") {
        QFile f(cFile);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(2 * 1024 * 1024, 'x'));
    } else {
        QVERIFY(QFile::copy(cFile + QStringLiteral(".good"), cFile));
        QVERIFY(QFile::setPermissions(cFile, {}));
    }
    a.send(QStringLiteral("now flash"));
    a.send(QStringLiteral("notices"));
    // Put back good, and the state at exit is written: the change made
    // while it was spoiled is in it.
    if (spoil == "folder") {
        QVERIFY(QDir().rmdir(cFile));
    } else {
        QFile::setPermissions(cFile, QFile::ReadOwner | QFile::WriteOwner);
        QVERIFY(QFile::remove(cFile));
    }
    QVERIFY(QFile::copy(cFile + QStringLiteral(".good"), cFile));
    QFile::remove(cFile + QStringLiteral(".good"));
    a.send(QStringLiteral("quit"));
    QVERIFY(a.ended(15000));
    QCOMPARE(a.p.exitCode(), 0);
    QCOMPARE(valueOf(cFile, QStringLiteral("Startup/Flash")), QStringLiteral("False"));
    const QString cErr = QString::fromUtf8(a.p.readAllStandardError());
    const QString cCause = spoil == "folder"  ? QStringLiteral("it is a folder, not a file")
                           : spoil == "fifo"  ? QStringLiteral("it is a FIFO, not a file")
                           : spoil == "zero"  ? QStringLiteral("it is a device, not a file")
                           : spoil == "large" ? QStringLiteral("bytes long, more than")
                                              : QStringLiteral("the file cannot be read");
    QVERIFY2(cErr.contains(cCause), qPrintable(cErr));
    QVERIFY2(!cErr.contains(QLatin1String("cannot be written")), qPrintable(cErr));
}

QTEST_MAIN(TestStoreRace)
#include "tst_storerace.moc"
