// SPDX-License-Identifier: MIT
// The game timer in a real event loop: when it ticks, when it does not, and
// how it catches up after the loop was held up. The bounds are wide (a 5 ms
// timer given half a second), so that only a timer that is wrong can fail.
#include "platform/timer.h"

#include <QElapsedTimer>
#include <QTest>
#include <thread>

namespace {

// Runs the loop for nMs milliseconds and counts the timer's ticks.
int ticksWithin(platform::Timer& t, int nMs)
{
    int n = 0;
    const QMetaObject::Connection c = QObject::connect(&t, &platform::Timer::tick, [&] { ++n; });
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < nMs)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QObject::disconnect(c);
    return n;
}

} // namespace

class TestTimer : public QObject {
    Q_OBJECT
private slots:
    void ticksOnlyWhenEnabledWithAnInterval_data();
    void ticksOnlyWhenEnabledWithAnInterval();
    void stopsWhenDisabledOrSetToZero_data();
    void stopsWhenDisabledOrSetToZero();
    void enablingStartsAFullInterval();
    void oneTickAfterTheLoopWasHeldUp();
    void tickHandlerMayRestartItsTimer();
};

void TestTimer::ticksOnlyWhenEnabledWithAnInterval_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("interval");
    QTest::addColumn<bool>("ticks");
    QTest::newRow("enabled, 5 ms") << true << 5 << true;
    QTest::newRow("enabled, interval 0") << true << 0 << false;
    QTest::newRow("disabled, 5 ms") << false << 5 << false;
    QTest::newRow("enabled, negative interval") << true << -5 << false;
}

void TestTimer::ticksOnlyWhenEnabledWithAnInterval()
{
    QFETCH(bool, enabled);
    QFETCH(int, interval);
    QFETCH(bool, ticks);
    platform::Timer t;
    t.setInterval(interval);
    t.setEnabled(enabled);
    QCOMPARE(t.isActive(), ticks);
    const int n = ticksWithin(t, 500);
    QVERIFY2(ticks ? n > 0 : n == 0, qPrintable(QStringLiteral("%1 ticks").arg(n)));
}

void TestTimer::stopsWhenDisabledOrSetToZero_data()
{
    QTest::addColumn<bool>("disable");
    QTest::newRow("disabled") << true;
    QTest::newRow("interval set to 0") << false;
}

void TestTimer::stopsWhenDisabledOrSetToZero()
{
    QFETCH(bool, disable);
    platform::Timer t;
    t.setInterval(5);
    t.setEnabled(true);
    QVERIFY(ticksWithin(t, 200) > 0);
    // Periods that expired while the loop was busy must not tick after the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (disable)
        t.setEnabled(false);
    else
        t.setInterval(0);
    QVERIFY(!t.isActive());
    QCOMPARE(ticksWithin(t, 100), 0);
    // And it comes back with its properties.
    if (disable)
        t.setEnabled(true);
    else
        t.setInterval(5);
    QVERIFY(ticksWithin(t, 500) > 0);
}

void TestTimer::enablingStartsAFullInterval()
{
    // A long interval, started again just before it would have ticked, does
    // not tick: each start counts a whole interval from itself.
    platform::Timer t;
    t.setInterval(300);
    t.setEnabled(true);
    QCOMPARE(ticksWithin(t, 200), 0);
    t.setEnabled(false);
    t.setEnabled(true);
    QCOMPARE(ticksWithin(t, 200), 0);
    t.setInterval(301);
    QCOMPARE(ticksWithin(t, 200), 0);
    QVERIFY(ticksWithin(t, 1000) > 0);
}

void TestTimer::oneTickAfterTheLoopWasHeldUp()
{
    // Ten periods pass while the loop is held up: the game gets one tick
    // for them, not a burst of ten.
    platform::Timer t;
    t.setInterval(5);
    t.setEnabled(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(52));
    int n = 0;
    connect(&t, &platform::Timer::tick, [&] { ++n; });
    QCoreApplication::processEvents();
    QCOMPARE(n, 1);
}

void TestTimer::tickHandlerMayRestartItsTimer()
{
    // As gravity does at a lock: the tick's own handler stops its timer and
    // starts it again with another interval.
    platform::Timer t;
    t.setInterval(5);
    t.setEnabled(true);
    int n = 0;
    connect(&t, &platform::Timer::tick, [&] {
        ++n;
        t.setEnabled(false);
        t.setInterval(n % 2 ? 6 : 5);
        t.setEnabled(true);
    });
    QElapsedTimer clock;
    clock.start();
    while (n < 5 && clock.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    QCOMPARE(n, 5);
    QVERIFY(t.isActive());
}

QTEST_GUILESS_MAIN(TestTimer)
#include "tst_timer.moc"
