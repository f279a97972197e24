// SPDX-License-Identifier: MIT
// Random play against the main window's invariants (see driver/driver.h).
//
// KQ_DRIVER_EVENTS (default 200000) and KQ_DRIVER_GAMES (default 500) bound
// the random run from below, KQ_DRIVER_SEED chooses it; KQ_DRIVER_SOAK_GAMES
// (default 1000) sets the games of the memory run. A violation prints the
// shortest run that still shows it, as a KQ_DRIVER_REPLAY line for
// replayFromEnvironment; KQ_DRIVER_TRACE=1 prints the window's state after
// every event of a run.
#include "driver/driver.h"

#include "platform/fonts.h"

#include <QDir>
#include <QLabel>

#include <QTest>
#include <climits>
#include <cstdlib>

namespace {

long envLong(const char* cName, long nDefault)
{
    const char* c = std::getenv(cName);
    if (!c || !*c)
        return nDefault;
    return std::strtol(c, nullptr, 10);
}

std::uint64_t envSeed(const char* cName, std::uint64_t nDefault)
{
    const char* c = std::getenv(cName);
    if (!c || !*c)
        return nDefault;
    return std::strtoull(c, nullptr, 0);
}

bool underAddressSanitizer()
{
#if defined(__SANITIZE_ADDRESS__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    return true;
#endif
#endif
    return false;
}

void report(const char* cWhat, std::uint64_t nSeed, const driver::Figures& f, long nViolations)
{
    qInfo("driver: %s, seed %llu: %ld events (%ld reached the game) in %ld sessions, %ld games played to their end "
          "(%ld begun), %ld pieces locked, %ld rows cleared (%ld/%ld/%ld/%ld at once by one to four), "
          "%ld small windows answered, %ld violations",
          cWhat, static_cast<unsigned long long>(nSeed), f.nEvents, f.nFired, f.nSessions, f.nEnded, f.nStarted,
          f.nLocks, f.nLines, f.aClears[1], f.aClears[2], f.aClears[3], f.aClears[4], f.nModals, nViolations);
}

// Where the pictures of a frame that differs from the game's state go.
QString picturesDir()
{
    return qEnvironmentVariable("KQ_DRIVER_PICTURES", QDir::tempPath() + QStringLiteral("/kq-frames"));
}

// Shrinks a failure of a session and says how to play it again.
QByteArray explain(std::uint64_t nSession, const std::vector<driver::Event>& aLog, const driver::Failure& f)
{
    const std::vector<driver::Event> aShort = driver::shrink(nSession, aLog, f.cCheck, 3000);
    driver::Session again(nSession);
    again.savePicturesIn(picturesDir());
    const std::optional<driver::Failure> g = again.replay(aShort);
    const driver::Failure& shown = g ? *g : f;
    return QStringLiteral("%1 after event %2 of session %3: %4\n"
                          "shortest run found (%5 events), to replay:\n"
                          "  KQ_DRIVER_REPLAY='%3/%6' tst_driver replayFromEnvironment")
        .arg(shown.cCheck)
        .arg(shown.nEvent)
        .arg(nSession)
        .arg(shown.cDetail)
        .arg(aShort.size())
        .arg(driver::encode(aShort))
        .toUtf8();
}

// Plays one session of a run, a few thousand events: short enough to shrink
// a failure quickly, long enough for several games and a closing. Its figures
// join the run's; a failure answers how to play it again.
std::optional<QByteArray> playSession(std::uint64_t nSession, bool bFrames, driver::Figures& total)
{
    const long nLength = 1000 + static_cast<long>(nSession % 6000);
    driver::Session s(nSession);
    if (bFrames) {
        s.checkFrames(true);
        s.savePicturesIn(picturesDir());
    }
    std::optional<driver::Failure> f = s.run(nLength, LONG_MAX);
    if (!f) {
        s.finish();
        f = s.failure();
    }
    total += s.figures();
    if (!f)
        return std::nullopt;
    return explain(nSession, s.log(), *f);
}

// The offscreen platform warns about window operations it does not have
// (raise, size hints) each time a window opens; over thousands of windows
// that would bury the figures.
QtMessageHandler hPrevious = nullptr;
void quietHandler(QtMsgType type, const QMessageLogContext& context, const QString& cMessage)
{
    if (type == QtWarningMsg && cMessage.startsWith(QLatin1String("This plugin does not support")))
        return;
    hPrevious(type, context, cMessage);
}

} // namespace

class TestDriver : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { hPrevious = qInstallMessageHandler(quietHandler); }
    void foundFaults_data();
    void foundFaults();
    void randomSessions();
    void thousandGamesKeepMemoryFlat();
    // After the memory run: the frames' large pictures would change how the
    // allocator grows the heap under it.
    void framesShowWhatTheGameHolds();
    void replayFromEnvironment();
};

void TestDriver::foundFaults_data()
{
    // Runs that once broke an invariant, as the driver printed them.
    QTest::addColumn<QString>("run");
    QTest::newRow("a game begun under the curtain ends before the curtain is down")
        << "7612466843753616145/s,k7,t*2,k37,k26,t*2,k3,t*3,k7,k3,k26,k37,t,k16,t,k37,t*2,k16,t*3,k7,t*2,k26,t,k16,"
           "k37*2,t,k3,k37,t*3,k3,k37,t,k37*2,k25,k3,k16*2,k3*2,k6,k3*2,k7,k26,t*2,k7,k15,k26,t,k3*2,t*2,k16,t,k3,k37,"
           "k0,k8,k7,t*3,k7,k26,t,k16,k3,t*12,e*21,k34,k16,e,t,k7,t,k3,t*3,e,k7,k26,k16*2,k37,t*5,e*4,k6,k7,e,t*5,k7,"
           "k16,t*3,k37,k16,t*3,e*5,t*2,k3,t*2,k26,k7,t*3,k37*2,t*2,k16,k37,t,k7,t*2,k16,t,k7,k29,k7,k37,t,k26,t,k37,"
           "k16,k35,s,k16*2,k3,k26,e,k3,t*2,e*7";
    QTest::newRow("a flash left running by New Game meets the next game's first lock")
        << "2136738051519848188/k34,k6,k19,k27,k7,k9,k17,k2,k26,t*4,k16,t*3,k3,k16*2,k3,k37,k16,t,k2,k12,k2,k9,k16,k37,"
           "k7*2,k3,k16,t*5,k7*2,k37,t,k10*2,k29,k5*2,t,k3,k7,k37,t,k19,k13,k29*2,k37,t*2,k2,k15,k37,t,k16,t*2,k26,k3,"
           "k37,k16,k7,k37*2,k26*2,t*2,k16,t,k7,t,k7,k26,k16,k3,k15,k36,k0,k6,k1,t*15,k7,f*4,n,s,f,k16,t*2,k16,t*2,k37,"
           "t*5,k7,k37,k7,t,f*3,k1";
    QTest::newRow("START while a flash begun after New Game still blinks")
        << "17999147604095786472/s,k13,k1,k5,k17,k12,k5,k37,k26,p,k13,s,k13,k29,k10,t,k37,k16,k7,t*2,k16,k37,t*4,"
           "k26,k37,k36,k9,k37,k17*2,k9,k3,k26,t,k3,t,k3,k26,t*4,k3,t,k16,t,k15,k13*2,k17,k27,k25,t*7,k3,k7,t,k37,t,"
           "k26,k37,t,k3,t,k10,k36,t*3,k7,k26*2,t*4,k26,t*2,k16,t,k29,k19,k3,k1,k26*2,t,k7,t,k26,t*2,k7,t,k37,t*2,"
           "k7,k10,k13*2,k8,k15*2,k8,t,k16,t*4,k26,k16,t,k16,t,k37,k16,t,k37,t,f*8,k6,k8,t,k36,k4,t*15,f*8,k1,k5,"
           "k17,t*2,k3,t*4,k7,t*2,k16,k26,t*3,k10,k19,k13,k0,k25,k26,t*3,k16,k17,k13,k16,k13*2,k19,t,k8,k3,k36,k3,"
           "t*2,k26,k7,t,k13,k6,k9,k2,k9,k17,k3,t*2,k37,k16*2,k7*2,t*2,k7,k26,k16,t*4,k26,t*3,k7,k3,t,k7,k3,k16,t*2,"
           "k16,t,k17,k12,t*2,k26,k3,k37,t,k26,t,k7,t*2,k7,k16,k37,k11,t,k26,k16,t*3,k37,k3,k37,k26,t*2,k7,k1,k5,k2,"
           "k12*2,t,k37,t,k16,t,k3,k5,t*2,k16,k7,t,k26,t,k3,k37,t*3,k3,t,k16,t*20,k29,k25,k11,k0,k25,t,k26,t,k3,t*2,"
           "k26,t,k6,k1,k6,k12*2,k5,k2,k37*2,t,k16,k7,k35,s,t*2,k3,k7,t,k3,t*2,n,F,f,k11,t*2,k26,k37,k16,t,k37,k26,"
           "k3*2,t,k16,k26,t,k16,k37,k26,k6,k26,t,k15,k9,k3,t*2,k7,k26,t,k16,k7*2,t,k7,k26,k16,k12,k9,k7*2,t*2,k37,"
           "t*2,k26,k16,k37,t*2,k3,k29,k19,t,k26,t,k7,k10,k5,k2,k16,k12,k27,k2,k26,t*5,k26,t*3,k16,k27,k7,t*3,k3,"
           "k7*2,t,k26,k7,t*4,k13,k17,k12*2,k3*2,k37,k3,k16,t*2,k16,k27,t,k8,k3,t,k16,k7,k16,k11,k4,t,k26,F,k8,t,k3,"
           "t,k26,t,k26*2,k16,k37,t,k7,k37*2,k6,k10,k19,k11,k36,k0,t,k25,k3,t,k16,t,k26,k16,k7,k37,t*3,k7,t*2,s,k19,"
           "t*3,k16,k37,k7,k37,t,k16,t,k16,t";
}

void TestDriver::foundFaults()
{
    QFETCH(QString, run);
    bool bOk = false;
    const std::uint64_t nSession = run.section(QLatin1Char('/'), 0, 0).toULongLong(&bOk);
    const std::optional<std::vector<driver::Event>> aEvents = driver::decode(run.section(QLatin1Char('/'), 1));
    QVERIFY(bOk && aEvents);
    driver::Session s(nSession);
    const std::optional<driver::Failure> f = s.replay(*aEvents);
    if (f)
        QFAIL(qPrintable(QStringLiteral("%1 after event %2: %3").arg(f->cCheck).arg(f->nEvent).arg(f->cDetail)));
}

void TestDriver::randomSessions()
{
    const long nEvents = envLong("KQ_DRIVER_EVENTS", 200000);
    const long nGames = envLong("KQ_DRIVER_GAMES", 500);
    const std::uint64_t nSeed = envSeed("KQ_DRIVER_SEED", 20240611);
    driver::Figures total;
    for (long i = 0; total.nEvents < nEvents || total.nEnded < nGames; ++i) {
        if (total.nEvents > 4 * std::max(nEvents, 1000L))
            QFAIL(qPrintable(QStringLiteral("only %1 games ended in %2 events").arg(total.nEnded).arg(total.nEvents)));
        if (const std::optional<QByteArray> cWhy = playSession(driver::sessionSeed(nSeed, i), false, total)) {
            report("random sessions", nSeed, total, 1);
            QFAIL(cWhy->constData());
        }
    }
    report("random sessions", nSeed, total, 0);
}

void TestDriver::framesShowWhatTheGameHolds()
{
    // Random play in which the window paints as the event loop lets it, after
    // one event or a few, and every frame the screen holds is compared with a
    // picture of what the game holds.
    const long nEvents = envLong("KQ_DRIVER_FRAME_EVENTS", 40000);
    const std::uint64_t nSeed = envSeed("KQ_DRIVER_SEED", 20240611) ^ 0xF4A3E;
    driver::Figures total;
    long nIndex = 0;
    for (long i = 0; total.nEvents < nEvents; ++i) {
        // Every other session plays the earlier build, which random seeds
        // would give only one session in ten.
        std::uint64_t nSession = driver::sessionSeed(nSeed, nIndex++);
        while (i % 2 == 1 && !driver::playsEarlierBuild(nSession))
            nSession = driver::sessionSeed(nSeed, nIndex++);
        if (const std::optional<QByteArray> cWhy = playSession(nSession, true, total)) {
            report("frames", nSeed, total, 1);
            QFAIL(cWhy->constData());
        }
    }
    report("frames", nSeed, total, 0);
    QStringList aLevels;
    for (int n = 0; n <= 20; ++n)
        if (total.nFrameLevels & (1u << n))
            aLevels << QString::number(n);
    qInfo("driver: frames, seed %llu: %ld frames compared with the game's state (%ld in kelvarin-1.2, %ld with the "
          "flash off), at levels %s",
          static_cast<unsigned long long>(nSeed), total.nFrames, total.nFramesOld, total.nFramesPlain,
          qPrintable(aLevels.join(QLatin1Char(' '))));
}

void TestDriver::thousandGamesKeepMemoryFlat()
{
    // One window plays game after game, as in a long evening of play. After
    // the first games have filled the caches, memory must stay where it is.
    const long nGames = envLong("KQ_DRIVER_SOAK_GAMES", 1000);
    const long nWarmUp = std::min(100L, nGames / 10);
    const std::uint64_t nSeed = envSeed("KQ_DRIVER_SEED", 20240611) ^ 0x50A4;
    // Names in other scripts make the font system load fallback faces the
    // first time they are drawn, megabytes at once; draw them all first, so
    // that a face first needed late in the run does not count as growth.
    for (double dPoints : {14.25, 15.75}) {
        QLabel l(driver::answerNames().join(QLatin1Char(' ')));
        l.setFont(fonts::arialBlack(dPoints));
        l.grab();
    }
    driver::Session s(nSeed);
    s.keepLog(false);
    std::optional<driver::Failure> f = s.run(LONG_MAX, nWarmUp);
    const long nBefore = driver::residentKiB();
    if (!f)
        f = s.run(LONG_MAX, nGames);
    const long nAfter = driver::residentKiB();
    if (!f) {
        s.finish();
        f = s.failure();
    }
    report("one window", nSeed, s.figures(), f ? 1 : 0);
    if (f) {
        // Play the same session again, keeping its events, to shrink them.
        driver::Session again(nSeed);
        again.run(static_cast<long>(f->nEvent) + 1, LONG_MAX);
        QFAIL(explain(nSeed, again.log(), *f).constData());
    }
    qInfo("driver: resident memory %ld KiB after %ld games, %ld KiB after %ld games: %+ld KiB", nBefore, nWarmUp,
          nAfter, s.figures().nEnded, nAfter - nBefore);
    QVERIFY(s.figures().nEnded >= nGames);
    if (underAddressSanitizer())
        QSKIP("the address sanitizer holds freed memory back, so resident memory says nothing here; "
              "its leak check runs at exit");
    QVERIFY2(nAfter - nBefore < 1024,
             qPrintable(QStringLiteral("resident memory grew by %1 KiB").arg(nAfter - nBefore)));
}

void TestDriver::replayFromEnvironment()
{
    const QString cReplay = qEnvironmentVariable("KQ_DRIVER_REPLAY");
    if (cReplay.isEmpty())
        QSKIP("set KQ_DRIVER_REPLAY=seed/events to play a run again");
    bool bOk = false;
    const std::uint64_t nSession = cReplay.section(QLatin1Char('/'), 0, 0).toULongLong(&bOk);
    const std::optional<std::vector<driver::Event>> aEvents = driver::decode(cReplay.section(QLatin1Char('/'), 1));
    QVERIFY2(bOk && aEvents, "KQ_DRIVER_REPLAY is not seed/events");
    driver::Session s(nSession);
    s.savePicturesIn(picturesDir());
    const std::optional<driver::Failure> f = s.replay(*aEvents);
    report("replay", nSession, s.figures(), f ? 1 : 0);
    if (f)
        QFAIL(qPrintable(QStringLiteral("%1 after event %2: %3").arg(f->cCheck).arg(f->nEvent).arg(f->cDetail)));
}

QTEST_MAIN(TestDriver)
#include "tst_driver.moc"
