// SPDX-License-Identifier: MIT
// The game measured: the real main window, its real timers and event loop,
// watched from outside through the timers' tick signals and an application
// event filter. Nothing here changes how the game plays; the harness only
// sets up the well between steps, as a test would, so that a game can go on
// for as many steps as a figure needs.
//
//   kq_gamebench gravity LEVEL TICKS   gravity tick intervals at a level
//   kq_gamebench flash SERIES          the row flash, SERIES times eight ticks
//   kq_gamebench curtain SERIES        the end curtain, SERIES times 41 ticks
//   kq_gamebench cpu SECONDS           processor time of play at level 20
//   kq_gamebench idle STATE SECONDS    processor time at rest: welcome, paused or between games
//   kq_gamebench steps STEPS           pixels (and instructions) per gravity step
//   kq_gamebench play STEPS            pixels per tick of play with locks, and the most of any tick
//   kq_gamebench keys PRESSES          key press to the paint of the moved piece
//
// Start-up is measured on the game's own program, kelvarin, with
// libkq_firstframe.so preloaded.
//
// In "steps" the falling piece never locks: when it has reached the bottom
// the harness brings the next piece in (NewObj, as a lock without rows would)
// and that tick is not counted, so every counted tick is a fall of one row.
#include "benchcommon.h"

#include "display/ctlgrid.h"
#include "game/form1.h"
#include "game/run.h"
#include "platform/random.h"
#include "scores/util.h"
#include "store/memorystore.h"

#include <memory>

namespace {

// The main window as the program shows it, on a store of its own and a piece
// sequence that repeats all seven types.
struct Game {
    store::MemoryStore store;
    platform::ScriptedRandom rnd = platform::ScriptedRandom::ofTypes({1, 2, 3, 4, 5, 6, 7});
    std::unique_ptr<game::Form1> w;
    bench::Watch watch;

    Game()
    {
        game::applyLook();
        util::setRandomSource(&rnd);
        w = std::make_unique<game::Form1>(game::kBuild121, store);
        w->adjustSize();
    }
    ~Game()
    {
        w.reset();
        util::setRandomSource(nullptr);
    }

    // Shows the window and runs fn once it has painted and the loop has
    // been quiet a moment.
    void whenShown(std::function<void()> fn)
    {
        w->show();
        auto* t = new QTimer(w.get());
        t->start(20);
        QObject::connect(t, &QTimer::timeout, t, [this, t, fn] {
            if (watch.dPainted == 0)
                return;
            t->stop();
            watch.take();
            QTimer::singleShot(100, fn);
        });
    }

    // A new game at a starting level, started as the player starts it.
    void start(int nLevel)
    {
        util::nStartLevel = static_cast<std::int16_t>(nLevel);
        w->cmdStart_Click();
    }

    // Whether the falling piece has reached the place where the next
    // gravity step would lock it. In an empty well that is the bottom row.
    bool atBottom() const
    {
        const int b = w->nUD + w->nUDc;
        return b <= 1 || (bSettled && !w->GridP(w->nLR, static_cast<std::int16_t>(b - 1), w->nObjForm));
    }
    bool bSettled = false; // whether the harness has put cells in the well

    // Settles cells on the board and on the board display alike.
    void settle(int nCol, int nRow)
    {
        bSettled = true;
        w->nGrid.set(nCol, nRow, 2);
        w->ctlGrid1->setCell(nCol, nRow, {true, QColor(0xE0, 0xE0, 0xE0)});
    }

    bool stackAbove(int nRow) const
    {
        for (int r = nRow; r <= 24; ++r)
            for (int c = 1; c <= 10; ++c)
                if (w->nGrid.at(c, r) != 0)
                    return true;
        return false;
    }

    // Empties the well, board and display together.
    void clearWell()
    {
        w->ctlGrid1->gClear();
        w->nGrid.GridClear();
    }
};

int runGravity(int nLevel, int nTicks)
{
    Game g;
    bench::Ticks ticks(game::Form1::lSpeed(nLevel));
    int n = 0;
    QObject::connect(&g.w->Timer1, &platform::Timer::tick, [&] {
        ticks.add(g.watch.dTimerEventMs);
        if (g.atBottom())
            g.w->NewObj();
        if (++n >= nTicks) {
            ticks.print("timer");
            qApp->quit();
        }
    });
    g.whenShown([&] { g.start(nLevel); });
    return qApp->exec();
}

int runFlash(int nSeries)
{
    Game g;
    bench::Ticks ticks(140);
    int nDone = 0;
    // Row 1 full: LineCheck finds it and the flash begins, as after a lock.
    const auto fillRow = [&] {
        for (int c = 1; c <= 10; ++c)
            g.settle(c, 1);
        ticks.newSeries();
        g.w->LineCheck();
    };
    QObject::connect(&g.w->TimeFlash, &platform::Timer::tick, [&] {
        ticks.add(g.watch.dTimerEventMs);
        if (g.w->TimeFlash.isEnabled())
            return;
        if (++nDone == nSeries) {
            ticks.print("timer");
            qApp->quit();
            return;
        }
        fillRow();
    });
    g.whenShown([&] {
        g.start(0);
        fillRow();
    });
    return qApp->exec();
}

int runCurtain(int nSeries)
{
    Game g;
    bench::Ticks ticks(20);
    int nDone = 0;
    // No final score reaches the table, so no name is asked for.
    const auto block = [&] {
        for (int k = 1; k <= 4; ++k)
            util::aScores[static_cast<std::size_t>(k)] = {QStringLiteral("Bench"), QStringLiteral("2000000000")};
        // Nine columns settled up to row 15: the piece locks at once and the
        // next one finds its place taken.
        for (int r = 1; r <= 15; ++r)
            for (int c = 1; c <= 9; ++c)
                g.settle(c, r);
        ticks.newSeries();
    };
    QObject::connect(&g.w->timeEnd, &platform::Timer::tick, [&] {
        ticks.add(g.watch.dTimerEventMs);
        if (g.w->timeEnd.isEnabled())
            return;
        if (++nDone == nSeries) {
            ticks.print("timer");
            qApp->quit();
            return;
        }
        g.start(20);
        block();
    });
    g.whenShown([&] {
        g.start(20);
        block();
    });
    return qApp->exec();
}

int runCpu(double dSeconds)
{
    Game g;
    bench::CpuShare cpu;
    QObject::connect(&g.w->Timer1, &platform::Timer::tick, [&] {
        if (g.stackAbove(12))
            g.clearWell();
    });
    g.whenShown([&] {
        g.start(20);
        cpu.measure(1000, dSeconds, "cpu.pct");
    });
    return qApp->exec();
}

int runIdle(const QByteArray& cState, double dSeconds)
{
    Game g;
    bench::CpuShare cpu;
    const auto measure = [&] {
        cpu.measure(200, dSeconds, "idle.pct", [&] {
            bench::out("idle.timers", bench::registeredTimers() + g.w->Timer1.isActive() + g.w->TimeFlash.isActive()
                                          + g.w->timeEnd.isActive());
        });
    };
    QObject::connect(&g.w->timeEnd, &platform::Timer::tick, [&] {
        if (!g.w->timeEnd.isEnabled())
            measure();
    });
    g.whenShown([&] {
        if (cState == "paused") {
            g.start(0);
            g.w->cmdStart_Click();
            measure();
        } else if (cState == "between") {
            for (int k = 1; k <= 4; ++k)
                util::aScores[static_cast<std::size_t>(k)] = {QStringLiteral("Bench"), QStringLiteral("2000000000")};
            g.start(20);
            for (int r = 1; r <= 15; ++r)
                for (int c = 1; c <= 9; ++c)
                    g.settle(c, r);
        } else {
            measure();
        }
    });
    return qApp->exec();
}

int runSteps(int nSteps)
{
    Game g;
    bench::Steps steps(g.watch);
    g.watch.bByWidget = std::getenv("KQ_BY_WIDGET") != nullptr;
    QObject::connect(&g.w->Timer1, &platform::Timer::tick, [&] {
        // Bringing the next piece in is not counted: the period that holds it
        // and its repaint is left out.
        const bool bLift = g.atBottom();
        steps.boundary(!bLift);
        if (bLift)
            g.w->NewObj();
        if (steps.counted() >= nSteps) {
            steps.finish();
            steps.print("steps");
            if (g.watch.bByWidget)
                for (auto it = g.watch.hByClass.begin(); it != g.watch.hByClass.end(); ++it)
                    std::fprintf(stderr, "%s %.0f\n", qPrintable(it.key()), it.value());
            qApp->quit();
        }
    });
    g.whenShown([&] { g.start(20); });
    return qApp->exec();
}

int runPlay(int nTicks)
{
    Game g;
    bench::Steps steps(g.watch);
    g.watch.bByWidget = std::getenv("KQ_BY_WIDGET") != nullptr;
    QObject::connect(&g.w->Timer1, &platform::Timer::tick, [&] {
        // Emptying the well is the harness's doing and is not counted.
        const bool bClear = g.stackAbove(12);
        steps.boundary(!bClear);
        if (bClear)
            g.clearWell();
        if (steps.counted() >= nTicks) {
            steps.finish();
            steps.print("play");
            bench::out("play.well_px", 280.0 * 504.0);
            qApp->quit();
        }
    });
    g.whenShown([&] { g.start(20); });
    return qApp->exec();
}

int runKeys(int nPresses)
{
    Game g;
    bench::KeyPresses keys(g.watch, g.w->wClient, nPresses);
    // A press during which gravity ticked is not counted.
    QObject::connect(&g.w->Timer1, &platform::Timer::tick, [&] { ++keys.nDisturbed; });
    g.whenShown([&] {
        g.w->activateWindow();
        g.start(0);
        keys.start();
    });
    return qApp->exec();
}

} // namespace

int main(int argc, char* argv[])
{
    using bench::Args;
    return bench::runMode(
        argc, argv,
        {
            {"gravity", [](const Args& a) { return runGravity(a.count(2, 20), a.count(3, 200)); }},
            {"flash", [](const Args& a) { return runFlash(a.count(2, 5)); }},
            {"curtain", [](const Args& a) { return runCurtain(a.count(2, 5)); }},
            {"cpu", [](const Args& a) { return runCpu(a.number(2, 5)); }},
            {"idle",
             [](const Args& a) { return runIdle(QByteArray(a.word(2) ? a.word(2) : "welcome"), a.number(3, 3)); }},
            {"steps", [](const Args& a) { return runSteps(a.count(2, 200)); }},
            {"play", [](const Args& a) { return runPlay(a.count(2, 400)); }},
            {"keys", [](const Args& a) { return runKeys(a.count(2, 100)); }},
        },
        "kq_gamebench",
        "gravity LEVEL TICKS | flash N | curtain N | cpu S | idle welcome|paused|between S | steps N | play N | keys "
        "N");
}
