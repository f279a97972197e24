// SPDX-License-Identifier: MIT
// What the game's benchmark and its floor probes share: the clock, counters
// of repainted pixels and of processor time, the statistics of tick intervals
// and the output. Every program prints one figure a line, "name value", and
// bench/run.sh gathers them over runs.
//
// Times are milliseconds on the monotonic clock, which all processes share,
// so a launcher can stamp the moment it starts a program (KQ_T0, in
// nanoseconds) and the program can measure its start-up against it.
#pragma once

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QRegion>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <vector>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define KQ_HAVE_CALLGRIND 1
#endif

namespace bench {

inline std::int64_t nowNs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

inline double nowMs()
{
    return static_cast<double>(nowNs()) / 1e6;
}

// User plus system time of this process so far, in milliseconds.
inline double cpuMs()
{
    rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    const auto ms = [](const timeval& tv) {
        return static_cast<double>(tv.tv_sec) * 1e3 + static_cast<double>(tv.tv_usec) / 1e3;
    };
    return ms(ru.ru_utime) + ms(ru.ru_stime);
}

// Peak resident memory (VmHWM) in kilobytes, or -1 where /proc has none.
inline long peakResidentKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

inline void out(const char* cName, double dValue)
{
    std::printf("%s %.6g\n", cName, dValue);
    std::fflush(stdout);
}

inline void out(const QByteArray& cName, double dValue)
{
    out(cName.constData(), dValue);
}

// Whether this process runs under valgrind's callgrind.
inline bool underCallgrind()
{
#ifdef KQ_HAVE_CALLGRIND
    return RUNNING_ON_VALGRIND != 0;
#else
    return false;
#endif
}

// Counting of instructions is switched on and off around the steps that are
// measured; the program runs with --collect-atstart=no.
class Collect {
public:
    void set(bool bOn)
    {
        if (bOn == bCollecting)
            return;
        bCollecting = bOn;
#ifdef KQ_HAVE_CALLGRIND
        CALLGRIND_TOGGLE_COLLECT;
#endif
    }

private:
    bool bCollecting = false;
};

inline double regionArea(const QRegion& r)
{
    double a = 0;
    for (const QRect& rc : r)
        a += static_cast<double>(rc.width()) * rc.height();
    return a;
}

// Sums the area of every paint event any widget receives, and remembers when
// the newest timer event began to be delivered: a handler connected after
// another one to a timer's signal still learns when the tick itself arrived.
class Watch final : public QObject {
public:
    Watch() { qApp->installEventFilter(this); }

    double dPainted = 0;                    // pixels since the last take()
    bool bByWidget = false;                 // whether to keep hByClass
    QHash<QString, double> hByClass;        // pixels by widget name, for finding who paints
    double dTimerEventMs = 0;               // when the newest timer event was dispatched (a
                                            // loop timer's, or a kernel timer's socket event)
    std::function<void(QWidget*)> fOnPaint; // told of every paint event

    double take()
    {
        const double d = dPainted;
        dPainted = 0;
        return d;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer || event->type() == QEvent::SockAct) {
            dTimerEventMs = nowMs();
        } else if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            const double a = regionArea(static_cast<QPaintEvent*>(event)->region());
            dPainted += a;
            if (bByWidget)
                hByClass[watched->objectName().isEmpty() ? QString::fromLatin1(watched->metaObject()->className())
                                                         : watched->objectName()] += a;
            if (fOnPaint)
                fOnPaint(static_cast<QWidget*>(watched));
        }
        return false;
    }
};

// Key presses, Left and Right in turn every 30 ms, posted to the focused
// widget (wTarget where none has the focus), each timed from its posting to
// the moment its repaint has been flushed: the loop is free again after the
// first paint that follows it. After nPresses it prints the mean and the
// longest latency in ms and ends the event loop.
class KeyPresses {
public:
    KeyPresses(Watch& watch, QWidget* wTarget, int nPresses)
    {
        watch.fOnPaint = [this](QWidget*) {
            if (!bWaiting)
                return;
            bWaiting = false;
            QTimer::singleShot(0, [this] {
                if (nDisturbed == nDisturbedAtSend)
                    aLatency.push_back(nowMs() - dSent);
            });
        };
        QObject::connect(&t, &QTimer::timeout, [this, wTarget, nPresses] {
            if (nSent == nPresses) {
                t.stop();
                report();
                qApp->quit();
                return;
            }
            const Qt::Key k = nSent % 2 == 0 ? Qt::Key_Left : Qt::Key_Right;
            QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : wTarget;
            bWaiting = true;
            nDisturbedAtSend = nDisturbed;
            dSent = nowMs();
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyPress, k, Qt::NoModifier));
            QCoreApplication::postEvent(target, new QKeyEvent(QEvent::KeyRelease, k, Qt::NoModifier));
            ++nSent;
        });
    }
    void start() { t.start(30); }

    // Counts what else repaints while a press waits (a gravity step): a press
    // during which it changed is not counted.
    int nDisturbed = 0;

private:
    void report()
    {
        std::sort(aLatency.begin(), aLatency.end());
        double dSum = 0;
        for (double d : aLatency)
            dSum += d;
        out("keys.mean_ms", dSum / static_cast<double>(aLatency.size()));
        out("keys.max_ms", aLatency.back());
        out("keys.presses", static_cast<double>(aLatency.size()));
    }

    QTimer t;
    std::vector<double> aLatency;
    double dSent = 0;
    bool bWaiting = false;
    int nSent = 0;
    int nDisturbedAtSend = 0;
};

// Interval statistics of a series of ticks, each series a run of ticks of one
// timer start (a series restarts where the timer was started again).
class Ticks {
public:
    explicit Ticks(double dNominal)
        : dNominalMs(dNominal)
    {}

    void newSeries() { aSeries.emplace_back(); }
    void add(double dMs)
    {
        if (aSeries.empty())
            newSeries();
        aSeries.back().push_back(dMs);
    }
    std::size_t intervals() const
    {
        std::size_t n = 0;
        for (const auto& s : aSeries)
            n += s.empty() ? 0 : s.size() - 1;
        return n;
    }

    // Prints prefix.mean_ms, .mean_err_pct, .dev_p50_ms, .dev_p99_ms,
    // .dev_max_ms and .drift_ms, the drift being the largest over the series
    // of (time of tick N - time of tick 0) - N x interval.
    void print(const char* cPrefix) const
    {
        std::vector<double> aDev;
        double dSum = 0;
        double dDrift = 0;
        std::size_t n = 0;
        for (const auto& s : aSeries) {
            for (std::size_t i = 1; i < s.size(); ++i) {
                const double d = s[i] - s[i - 1];
                dSum += d;
                ++n;
                aDev.push_back(std::fabs(d - dNominalMs));
            }
            if (s.size() > 1) {
                const double dD = (s.back() - s.front()) - static_cast<double>(s.size() - 1) * dNominalMs;
                if (std::fabs(dD) > std::fabs(dDrift))
                    dDrift = dD;
            }
        }
        if (n == 0)
            return;
        std::sort(aDev.begin(), aDev.end());
        const auto pct = [&](double p) {
            const auto k = static_cast<std::size_t>(std::ceil(p * static_cast<double>(aDev.size()))) - 1;
            return aDev[std::min(k, aDev.size() - 1)];
        };
        const double dMean = dSum / static_cast<double>(n);
        const QByteArray p(cPrefix);
        out(p + ".mean_ms", dMean);
        out(p + ".mean_err_pct", 100.0 * (dMean - dNominalMs) / dNominalMs);
        out(p + ".dev_p50_ms", pct(0.50));
        out(p + ".dev_p99_ms", pct(0.99));
        out(p + ".dev_max_ms", aDev.back());
        out(p + ".drift_ms", dDrift);
        out(p + ".intervals", static_cast<double>(n));
    }

private:
    double dNominalMs;
    std::vector<std::vector<double>> aSeries;
};

// Per-step figures: pixels painted and (under callgrind) instructions, for
// the steps the harness counts. A period runs from the end of one tick's
// handler to the end of the next one's, so it holds one repaint and one step.
class Steps {
public:
    explicit Steps(Watch& w)
        : wWatch(w)
    {}

    // Call at the end of every tick's handlers: it closes the period that
    // ends now, and bCount says whether the one that starts now is counted
    // (counting instructions only while it runs).
    void boundary(bool bCount)
    {
        const double d = wWatch.take();
        if (bCounting) {
            dSum += d;
            dMax = std::max(dMax, d);
            ++nCounted;
        }
        bCounting = bCount;
        cCollect.set(bCount);
    }
    // Ends the measurement; the period begun at the last boundary is dropped.
    void finish()
    {
        wWatch.take();
        bCounting = false;
        cCollect.set(false);
    }
    void print(const char* cPrefix) const
    {
        const QByteArray p(cPrefix);
        out(p + ".steps", nCounted);
        out(p + ".px_per_step", nCounted ? dSum / nCounted : 0);
        out(p + ".px_max", dMax);
    }
    int counted() const { return nCounted; }

private:
    Watch& wWatch;
    Collect cCollect;
    bool bCounting = false;
    double dSum = 0;
    double dMax = 0;
    int nCounted = 0;
};

// Watches the first paint of a top-level window: after it, once the event
// loop is free again (the frame has been flushed), reports the time since the
// launcher's stamp, waits half a second of idleness and reports the peak
// resident memory, then ends the process. Under callgrind it ends at once
// after the frame, so that the count runs from start to first frame. With
// KQ_GRAB set it saves the window as the screen shows it to that PNG file
// instead, and ends.
class FirstFrame final : public QObject {
public:
    FirstFrame() { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!bSeen && event->type() == QEvent::Paint && watched->isWidgetType()) {
            bSeen = true;
            QWidget* w = static_cast<QWidget*>(watched)->window();
            QTimer::singleShot(0, this, [w] {
                if (underCallgrind())
                    std::_Exit(0);
                if (const char* cFile = std::getenv("KQ_GRAB")) {
                    QScreen* s = w->screen();
                    const QPixmap pm = s ? s->grabWindow(w->winId()) : w->grab();
                    std::_Exit(pm.save(QString::fromLocal8Bit(cFile), "PNG") ? 0 : 1);
                }
                const double dNow = nowMs();
                if (const char* c = std::getenv("KQ_T0"))
                    out("startup.first_frame_ms", dNow - static_cast<double>(std::atoll(c)) / 1e6);
                QTimer::singleShot(500, [] {
                    out("startup.peak_rss_kb", static_cast<double>(peakResidentKb()));
                    std::_Exit(0);
                });
            });
        }
        return false;
    }

private:
    bool bSeen = false;
};

// Processor time over a stretch of wall time: the share of one core.
class CpuShare {
public:
    void begin()
    {
        dWall0 = nowMs();
        dCpu0 = cpuMs();
    }
    void print(const char* cName) const
    {
        const double dWall = nowMs() - dWall0;
        out(cName, 100.0 * (cpuMs() - dCpu0) / dWall);
    }
    // The whole measurement: after nSettleMs, in which the start's own work
    // ends, the share over dSeconds is printed as cName, fThen prints what
    // goes with it, and the event loop ends.
    void measure(int nSettleMs, double dSeconds, const char* cName, std::function<void()> fThen = {})
    {
        QTimer::singleShot(nSettleMs, [=, this] {
            begin();
            QTimer::singleShot(static_cast<int>(dSeconds * 1000), [=, this] {
                print(cName);
                if (fThen)
                    fThen();
                qApp->quit();
            });
        });
    }

private:
    double dWall0 = 0;
    double dCpu0 = 0;
};

// Number of timers registered with the event dispatcher by the objects
// reachable from the application's widgets.
inline int registeredTimers()
{
    QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
    if (!d)
        return 0;
    QSet<QObject*> seen;
    int n = 0;
    for (QWidget* w : QApplication::allWidgets()) {
        QList<QObject*> a = w->findChildren<QObject*>();
        a << w;
        for (QObject* o : a) {
            if (seen.contains(o))
                continue;
            seen.insert(o);
            n += static_cast<int>(d->registeredTimers(o).size());
        }
    }
    return n;
}

// A bench program's command line: the mode's name, then its arguments.
class Args {
public:
    Args(int argc, char** argv)
        : nCount(argc)
        , aArgs(argv)
    {}
    // The i-th word as a number, or d where there is none.
    double number(int i, double d) const { return i < nCount ? std::atof(aArgs[i]) : d; }
    int count(int i, int n) const { return static_cast<int>(number(i, n)); }
    // The i-th word, or nullptr where there is none.
    const char* word(int i) const { return i < nCount ? aArgs[i] : nullptr; }

private:
    int nCount;
    char** aArgs;
};

// One way to run a bench program: the name that picks it and what it does.
struct Mode {
    const char* cName;
    std::function<int(const Args&)> fRun;
};

// Prints the program's usage, cUsage naming its modes, and gives the exit
// status of a call that was not understood.
inline int usage(const char* cProgram, const char* cUsage)
{
    std::fprintf(stderr, "usage: %s %s\n", cProgram, cUsage);
    return 2;
}

// The main of a bench program: argv[1] names the mode, which runs in the
// program's application; a missing or unknown name prints the usage.
inline int runMode(int argc, char* argv[], const std::vector<Mode>& aModes, const char* cProgram, const char* cUsage)
{
    if (argc < 2)
        return usage(cProgram, cUsage);
    QApplication app(argc, argv);
    const Args args(argc, argv);
    for (const Mode& m : aModes)
        if (std::strcmp(args.word(1), m.cName) == 0)
            return m.fRun(args);
    return usage(cProgram, cUsage);
}

} // namespace bench
