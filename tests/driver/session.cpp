// SPDX-License-Identifier: MIT
// Playing a session: the window opened on a seeded store, the events drawn
// or replayed and sent along the player's paths, and the small modal windows
// answered as they open. After each event the model follows it (model.cpp).
#include "driver/engine.h"

#include "framecheck.h"

#include "pieceforms.h"
#include "scores/frmlevel.h"
#include "scores/frmscore.h"
#include "scores/frmscorename.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace driver {

// Drives one game window through a session that can be repeated from its seed. The constructor
// derives the settings, the score table and a playing style from the seed and gives them to both
// the stored settings and the model m. nextEvent then draws or replays events, and play records
// the window's state, executes the event and lets the model follow through observe. A modal window
// opened meanwhile is handled by onModal inside the same event, so aFrames works as a stack and
// bObserved keeps an event from being applied to the model twice. finish compares the saved
// settings with the model.
bool playsEarlierBuild(std::uint64_t nSeed)
{
    // One session in ten, by the first draw from its seed.
    std::mt19937_64 g(nSeed);
    return g() % 10 == 0;
}

// The settings come from g, the game's own random numbers from rnd and the later event choices
// from gDraw, all derived from the one seed. Adding, removing or reordering a pick shifts the
// values of those after it, so a known seed would then play another session.
Session::Impl::Impl(std::uint64_t nSessionSeed)
    : nSeed(nSessionSeed)
    , rnd(splitmix(nSessionSeed ^ 0x51ED))
{
    std::mt19937_64 g(nSessionSeed);
    auto pick = [&](int n) { return static_cast<int>(g() % static_cast<std::uint64_t>(n)); };

    pBuild = playsEarlierBuild(nSessionSeed) ? &game::kBuild12 : &game::kBuild121;
    // Skips the draw that playsEarlierBuild used on its own generator, so the start level does not
    // depend on the same number as the build.
    g.discard(1);
    // Two sessions in five take a start level from 0 to 20, the others one from 10 to 20.
    m.nStartLevel = pick(5) < 2 ? pick(21) : 10 + pick(11);
    m.bFlash = pick(20) < 13;
    m.bPre = pick(5) != 0;
    m.cName = QString::fromUtf8(kStoredNames[static_cast<std::size_t>(pick(static_cast<int>(kStoredNames.size())))]);
    static const std::array<std::array<const char*, 8>, 4> kTables {{
        {"Vesk", "25243", "Oru", "10370", "Iba", "7200", "Dorn", "1200"},
        {"", "0", "", "0", "", "0", "", "0"},
        {"Ada", "500", "Bo", "300", "Cy", "100", "Di", "40"},
        {"Vesk", "25243", "Oru", "10370", "Iba", "007200", "", "0"},
    }};
    const auto& t = kTables[static_cast<std::size_t>(pick(4))];
    // Names stand at even places and scores at odd ones: k = 3 reads places 4 and 5, which in the
    // first table are Iba and 7200. Scores stay text because finish compares text, so 007200 is
    // expected back with its zeros while it stays in the table.
    for (int k = 1; k <= 4; ++k)
        m.aTable[static_cast<std::size_t>(k)] = {QString::fromUtf8(t[static_cast<std::size_t>(2 * k - 2)]),
                                                 QString::fromUtf8(t[static_cast<std::size_t>(2 * k - 1)])};
    static const std::array<double, 6> kLateral {0, 3, 8, 8, 15, 25};
    dLateral = kLateral[static_cast<std::size_t>(pick(6))];
    nStyle = pick(20) < 10 ? 0 : pick(8) < 2 ? 1 : 2;
    gDraw.seed(g());

    // The store must hold the same values as m before the window is built on it; otherwise the
    // first check would compare the window with a model that began elsewhere.
    store.write(kApp, QStringLiteral("Startup"), QStringLiteral("First"), QStringLiteral("No"));
    store.write(kApp, QStringLiteral("Startup"), QStringLiteral("Level"), QString::number(m.nStartLevel));
    store.write(kApp, QStringLiteral("Startup"), QStringLiteral("Flash"),
                m.bFlash ? QStringLiteral("True") : QStringLiteral("False"));
    store.write(kApp, QStringLiteral("Startup"), QStringLiteral("Pre"),
                m.bPre ? QStringLiteral("True") : QStringLiteral("False"));
    store.write(kApp, QStringLiteral("Startup"), QStringLiteral("Name"), m.cName);
    for (int k = 1; k <= 4; ++k) {
        store.write(kApp, QStringLiteral("List"), QStringLiteral("N%1").arg(k),
                    m.aTable[static_cast<std::size_t>(k)].cName);
        store.write(kApp, QStringLiteral("List"), QStringLiteral("S%1").arg(k),
                    m.aTable[static_cast<std::size_t>(k)].cScore);
    }
    m.nLblLevel = m.nStartLevel;

    util::setRandomSource(&rnd);
    w = std::make_unique<game::Form1>(*pBuild, store);
    // The game's own timers never fire here: the driver ticks them itself, so
    // that a run depends on nothing but its seed and its events.
    qApp->installEventFilter(this);
    w->show();
    fig.nSessions = 1;
    check();
}

// The window goes before the random source is cleared, so it can still draw while it closes down.
// The source points to rnd, a member of this object, and must not outlive it.
Session::Impl::~Impl()
{
    qApp->removeEventFilter(this);
    w.reset();
    util::setRandomSource(nullptr);
}

// The null test is needed because eventFilter passes obj->parent(), which is null for an object
// without a parent.
bool Session::Impl::isGameTimer(const QObject* obj) const
{
    return obj && (obj == &w->Timer1 || obj == &w->TimeFlash || obj == &w->timeEnd);
}

bool Session::Impl::eventFilter(QObject* obj, QEvent* e)
{
    // A game timer's ticks come as timer events to the timer itself or as
    // socket events to the notifier of its kernel timer, a child of it.
    if (w
        && ((e->type() == QEvent::Timer && isGameTimer(obj))
            || (e->type() == QEvent::SockAct && isGameTimer(obj->parent()))))
        return true;
    if (e->type() == QEvent::Show && obj->isWidgetType()) {
        auto* dlg = qobject_cast<QDialog*>(obj);
        // The Show event comes before the window runs its event loop, so the answer is put off
        // with a zero timer and runs inside that loop. sAnswering keeps a second Show of the same
        // window from queueing a second answer, and the timer's context and the QPointer cover a
        // window deleted in between.
        if (dlg && dlg->isModal() && !sAnswering.contains(dlg)) {
            sAnswering.insert(dlg);
            QPointer<QDialog> p(dlg);
            QTimer::singleShot(0, dlg, [this, p] {
                if (p)
                    onModal(p);
            });
        }
    }
    return false;
}

// Returns nothing once the session is over: after a failure, at the end of a replay, or when the
// event or game budget is used up. A replay ignores the budgets and is not logged again. nEvents
// also counts events that play later skips, so nEvents - 1 is the index of the current one.
std::optional<Event> Session::Impl::nextEvent(bool bModal)
{
    if (failure)
        return std::nullopt;
    if (pReplay) {
        if (nNext >= pReplay->size())
            return std::nullopt;
        ++fig.nEvents;
        return (*pReplay)[nNext++];
    }
    if (fig.nEvents >= nEventBudget || fig.nEnded >= nGameBudget)
        return std::nullopt;
    const Event e = draw(bModal);
    if (bKeepLog)
        aLog.push_back(e);
    ++fig.nEvents;
    return e;
}

// Draws depend on the window's state as well as on gDraw, so the same seed gives the same events
// only while the game behaves the same. An event drawn here may still be impossible; play drops
// it.
Event Session::Impl::draw(bool bModal)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto below = [&](int n) { return static_cast<std::uint8_t>(gDraw() % static_cast<std::uint64_t>(n)); };
    const bool t1 = w->Timer1.isActive(), tf = w->TimeFlash.isActive(), te = w->timeEnd.isActive();

    if (bModal) {
        // The game runs on behind a small window: ticks come, keys do not.
        if (u(gDraw) < 0.7 || (!t1 && !tf && !te))
            return {Kind::Answer, below(256)};
        // At this point at least one timer is active. With gravity and the flash both on, Answer
        // has 70 in 100, Tick1 0.3 * 0.7 = 21 and TickFlash the remaining 9.
        if (t1 && (u(gDraw) < 0.7 || (!tf && !te)))
            return {Kind::Tick1};
        return {tf ? Kind::TickFlash : Kind::TickEnd};
    }
    // Most events are painted at once; now and then a few reach the window
    // before it paints, as keys typed fast or a loaded machine bring them,
    // and are handled in one pass of the event loop.
    if (bFrames && !aUnpainted.empty() && u(gDraw) < 0.6)
        return {Kind::Paint};
    // A burst repeats its tick without looking at the timers. If the timer stops halfway, play
    // skips the ticks left over, though they still count against the event budget.
    if (nBurst > 0) {
        --nBurst;
        return {kBurst};
    }

    if (nStyle != 0 && w->Timer1.isEnabled() && w->fallingSprite() && !w->fallingSprite()->isHidden()
        && u(gDraw) < 0.85) {
        if (const std::optional<Event> e = planStep())
            return *e;
    }

    const QString rs = fixture::runState(*w);
    // In these states the game waits for the player, so START and Enter get much more weight; with
    // the usual weights a session would spend most of its budget on events that change little.
    const bool bWaiting = rs == QLatin1String("Welcome") || rs == QLatin1String("Ready")
                          || rs == QLatin1String("Paused") || rs == QLatin1String("Ending (reset)");
    const bool bTable = w->scoreWindow() && w->scoreWindow()->isVisible();

    struct Choice {
        double dWeight;
        int nWhat;
    };
    // The array is filled without a bounds check. The sixteen add calls below fit its twenty
    // places; a choice with weight 0 takes no place.
    std::array<Choice, 20> a {};
    std::size_t n = 0;
    auto add = [&](double d, int nWhat) {
        if (d > 0)
            a[n++] = {d, nWhat};
    };
    add(t1 ? 30 : 0, 0);
    add(tf ? 40 : 0, 1);
    add(te ? 40 : 0, 2);
    add(w->Timer1.isEnabled() ? 28 : 1, 3); // a down key
    add(dLateral, 4);                       // left, right or turn
    add(bWaiting ? 30 : 1.2, 5);            // START/PAUSE
    add(bWaiting ? 6 : 0.6, 6);             // Enter
    add(rs == QLatin1String("Paused") || rs == QLatin1String("Ready") ? 1.5 : 0.25, 7);
    add(0.6, 8); // File > Pause
    add(0.8, 9); // a key the game leaves alone
    add(0.2, 10);
    add(0.25, 11);
    add(0.15, 12);
    add(0.1, 13);
    add(bTable ? 0.4 : 0, 14);
    add(bTable ? 0.08 : 0, 15);
    double dSum = 0;
    for (std::size_t i = 0; i < n; ++i)
        dSum += a[i].dWeight;
    // Walks the weights until x falls inside one. With 30 for a tick, 28 for a down key and 8 for
    // a sideways key, x = 45 leaves 15 after the tick, which is below 28, so a down key is chosen.
    // The last choice is the fallback should rounding carry x past the end.
    double x = u(gDraw) * dSum;
    int nWhat = a[n - 1].nWhat;
    for (std::size_t i = 0; i < n; ++i) {
        if (x < a[i].dWeight) {
            nWhat = a[i].nWhat;
            break;
        }
        x -= a[i].dWeight;
    }

    // Returns one tick and sometimes queues 1 to nMax more of the same kind. For the curtain that
    // is up to 40, enough to run it from start to end in one go.
    auto tick = [&](Kind k, double dBurst, int nMax) {
        if (u(gDraw) < dBurst) {
            kBurst = k;
            nBurst = 1 + below(nMax);
        }
        return Event {k};
    };
    switch (nWhat) {
    case 0: return tick(Kind::Tick1, 0.1, 20);
    case 1: return tick(Kind::TickFlash, 0.2, 8);
    case 2: return tick(Kind::TickEnd, 0.3, 40);
    case 3: return keyOf(Act::Down);
    case 4: {
        // Left and right get two chances in five each, a turn one in five.
        const int k = below(5);
        return keyOf(k < 2 ? Act::Left : k < 4 ? Act::Right : Act::Turn);
    }
    case 5: return {Kind::Start};
    case 6: return keyOf(Act::Enter);
    case 7: return {Kind::NewGame};
    case 8: return {Kind::Pause};
    case 9: return keyOf(Act::None);
    case 10: return {Kind::Preview};
    case 11: return {Kind::Flash};
    case 12: return {Kind::Level};
    case 13: return {Kind::View};
    case 14: return {Kind::CloseTable};
    default: return {Kind::Clear};
    }
}

// Picks evenly among the keys that share an action. At least one entry of kKeys must have the
// action asked for, else the modulus would be zero, and the index must fit the single byte of
// nArg.
Event Session::Impl::keyOf(Act act)
{
    std::array<std::uint8_t, kKeys.size()> aMatch {};
    int nMatch = 0;
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (kKeys[i].act == act)
            aMatch[static_cast<std::size_t>(nMatch++)] = static_cast<std::uint8_t>(i);
    return Event {Kind::Key, aMatch[gDraw() % static_cast<std::uint64_t>(nMatch)]};
}

std::optional<Event> Session::Impl::planStep()
{
    // Both a lock and a new game bring a new piece, so a change of this sum means that the old
    // plan is void. After a lock that fills rows, the sum changes before the next piece enters,
    // but draw comes here only with gravity on and a piece shown.
    const long nPiece = fig.nLocks + fig.nStarted;
    if (nPiece != nPlanFor) {
        nPlanFor = nPiece;
        nPlanSteps = 0;
        plan();
    }
    // A blocked turn or move leaves the window as it was and would be tried again without end, so
    // a plan gives up after 12 keys and the weighted choice takes over.
    if (nPlanSteps >= 12)
        return std::nullopt;
    if (w->nObjForm != nTargetForm) {
        ++nPlanSteps;
        return keyOf(Act::Turn);
    }
    if (w->nLR != nTargetLR) {
        ++nPlanSteps;
        return keyOf(w->nLR < nTargetLR ? Act::Right : Act::Left);
    }
    if (bWallTurn) {
        bWallTurn = false;
        // This turn leaves the target form on purpose. Using up the steps ends the plan, or the
        // next call would turn the piece back.
        nPlanSteps = 12;
        return keyOf(Act::Turn);
    }
    return gDraw() % 2 ? keyOf(Act::Down) : Event {Kind::Tick1};
}

// Sets the form and column that planStep steers to. Whether the piece can get there past the stack
// is not tested; planStep's limit covers that.
void Session::Impl::plan()
{
    const int nObj = w->nObj;
    const int nForms = std::max(1, fixture::formCount(nObj));
    // Starting from the present place means that a piece for which nothing is chosen below simply
    // goes down where it is.
    nTargetForm = w->nObjForm;
    nTargetLR = w->nLR;
    bWallTurn = false;
    if (nStyle == 2 && nGreedy > 0) {
        --nGreedy;
        // The place that leaves the well lowest, with the fewest holes: the
        // usual weights of a simple placing player.
        double dBest = -1e9;
        for (int f = 1; f <= nForms; ++f)
            for (int lr = -5; lr <= 6; ++lr) {
                // The row depends on the form, as in the model's turn: nUD stays and the form
                // brings its own nUDc. From there the piece is lowered as far as gravity would
                // take it.
                int nRow = w->nUD + fixture::formUDc(nObj, f);
                if (!freeAt(nObj, f, lr, nRow))
                    continue;
                while (nRow > 1 && freeAt(nObj, f, lr, nRow - 1))
                    --nRow;
                // Works on a copy, since m.aGrid is the model's own well. Full rows are counted
                // but not taken out, so the heights and holes below still include them.
                Board b = m.aGrid;
                fixture::forEachCell(nObj, f, lr, nRow, [&](int c, int r) {
                    b[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = 1;
                });
                int nCleared = 0, nHoles = 0, nHeights = 0, nBumps = 0, nPrev = -1;
                for (int r = 1; r <= 24; ++r) {
                    bool bFull = true;
                    for (int c = 1; c <= 10; ++c)
                        bFull = bFull && b[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] != 0;
                    nCleared += bFull ? 1 : 0;
                }
                // With bWell the tenth column is left out, so keeping it empty costs neither
                // height nor bumps. The loop over h finds the topmost filled cell, and empty cells
                // below it are holes.
                for (int c = 1; c <= (bWell ? 9 : 10); ++c) {
                    int h = 0;
                    for (int r = 24; r >= 1 && h == 0; --r)
                        if (b[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] != 0)
                            h = r;
                    for (int r = 1; r < h; ++r)
                        nHoles += b[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] == 0 ? 1 : 0;
                    nHeights += h;
                    if (nPrev >= 0)
                        nBumps += std::abs(h - nPrev);
                    nPrev = h;
                }
                // A full row that raises ten columns by one costs 10 * 0.51 = 5.1 in heights, as
                // it is not removed from b; its bonus of 7.6 outweighs that.
                double d = -0.51 * nHeights + 0.76 * nCleared * 10 - 0.36 * nHoles - 0.18 * nBumps;
                if (bWell) {
                    // Keep the last column free and fill it with straight
                    // pieces, for clears of three and four rows.
                    bool bInWell = false;
                    fixture::forEachCell(nObj, f, lr, nRow, [&](int c, int) { bInWell = bInWell || c == 10; });
                    // Straight piece 1 in form 2 clearing four rows in the last column earns 240
                    // and no penalty. Another piece that clears three there gets 180 - 25 = 155,
                    // while one that clears fewer loses 25.
                    if (bInWell && (nCleared < 3 || !(nObj == 1 && f == 2)))
                        d -= 25;
                    if (nCleared >= 3)
                        d += 60.0 * nCleared;
                }
                // On a tie the place found first stays: the lower form, then the smaller nLR. If
                // no place is free, the target remains the piece's present one.
                if (d > dBest) {
                    dBest = d;
                    nTargetForm = f;
                    nTargetLR = lr;
                }
            }
        return;
    }
    if (nStyle == 1 || nStyle == 2) {
        // A form and a place in the well for it, at random.
        const int f = 1 + static_cast<int>(gDraw() % static_cast<std::uint64_t>(nForms));
        std::vector<int> aLR;
        for (int lr = -5; lr <= 6; ++lr) {
            bool bInside = f >= 1 && f <= fixture::formCount(nObj);
            // Only the columns are tested, so row 5 is arbitrary and the stack plays no part. A
            // type without forms fails the test for f, leaves the list empty and keeps the present
            // place.
            fixture::forEachCell(nObj, f, lr, 5, [&](int c, int) { bInside = bInside && c >= 1 && c <= 10; });
            if (bInside)
                aLR.push_back(lr);
        }
        if (!aLR.empty()) {
            nTargetForm = f;
            // Often against a wall, where moves and turns meet the margins.
            const std::uint64_t x = gDraw() % 5;
            // The list is in rising order, so front and back are the two walls. Each is chosen
            // directly one time in five, and the other draws can hit them too.
            nTargetLR = x == 0 ? aLR.front() : x == 1 ? aLR.back() : aLR[gDraw() % aLR.size()];
            bWallTurn = gDraw() % 3 == 0;
        }
    }
}

// Keeps play from running an event the window cannot take now, such as a leftover burst tick or a
// replayed event that no longer fits. execute relies on these tests when it uses the score window
// and indexes kKeys.
bool Session::Impl::possible(const Event& ev) const
{
    switch (ev.kind) {
    case Kind::Tick1: return w->Timer1.isActive();
    case Kind::TickFlash: return w->TimeFlash.isActive();
    case Kind::TickEnd: return w->timeEnd.isActive();
    case Kind::Key: return ev.nArg < kKeys.size();
    case Kind::CloseTable: return w->scoreWindow() && w->scoreWindow()->isVisible();
    case Kind::Clear: return w->scoreWindow() && w->scoreWindow()->isVisible() && w->scoreWindow()->clearScoresCommand;
    case Kind::Answer: return false; // no small window is open
    case Kind::Paint: return true;
    default: return true;
    }
}

// Must be taken before the event runs: observe works out the result from these values, and by then
// the window's own fields have already changed.
Pre Session::Impl::snapshot() const
{
    Pre p;
    p.bWelcome = !w->startFrame->isHidden();
    p.cCaption = w->cmdStart->text();
    p.cTag = w->cmdStart->Tag;
    p.bT1 = w->Timer1.isEnabled();
    p.bFlash = w->TimeFlash.isEnabled();
    p.bEnd = w->timeEnd.isEnabled();
    p.bPauseEnabled = w->mnuFilePause->isEnabled();
    p.nEndTick = w->nEndTick;
    p.nNext = w->nObjNext;
    p.nObj = w->nObj;
    p.nForm = w->nObjForm;
    p.nLR = w->nLR;
    p.nUD = w->nUD;
    p.nUDc = w->nUDc;
    return p;
}

// Plays one event from snapshot to final check. It can be entered again while execute is still
// running, when a modal window is open and onModal plays ticks behind it.
void Session::Impl::play(const Event& ev)
{
    if (!possible(ev))
        return;
    if (ev.kind == Kind::Paint) {
        paintFrame();
        aUnpainted.clear();
        return;
    }
    // Only a run that paints needs them; a long run that never paints would
    // otherwise keep every event it played.
    if (bFrames || pReplay)
        aUnpainted.push_back(ev);
    ++fig.nFired;
    // Pushed before execute, so that onModal finds the event that opened its window on top of the
    // stack.
    aFrames.push_back({ev, snapshot(), false});
    execute(ev);
    static const bool bTrace = qEnvironmentVariableIsSet("KQ_DRIVER_TRACE");
    if (bTrace)
        qInfo("trace %ld %s: %s T1 %d TF %d TE %d nMAS %d tick %d flash %d rows %d %d", fig.nEvents - 1,
              qPrintable(encode({ev})), qPrintable(fixture::runState(*w)), w->Timer1.isEnabled(),
              w->TimeFlash.isEnabled(), w->timeEnd.isEnabled(), w->nMAS, w->nFlashTick, w->nUserFlash, w->nFullRow[1],
              w->nFullRow[2]);
    // If a window opened, onModal has already observed the event, and observing it again would
    // apply it twice, for instance locking a piece onto its own cells. In that case only the
    // invariants are checked.
    Frame f = aFrames.back();
    aFrames.pop_back();
    if (!f.bObserved)
        observe(f);
    else
        check();
    // observe or nameEntered raises these flags and onModal lowers them when the window opens. One
    // still raised after execute has returned means that the window did not come.
    if (m.bExpectName)
        fail(QStringLiteral("name window"),
             QStringLiteral("a score of %1 reaches the table and no name window opened").arg(m.nOffered));
    if (m.bExpectLevel)
        fail(QStringLiteral("level window"), QStringLiteral("Starting Level... opened no window"));
    if (m.bExpectBox)
        fail(QStringLiteral("clear scores"), QStringLiteral("Clear Scores asked nothing"));
}

// The ticks are emitted by hand because eventFilter swallows the timers' own events. Buttons and
// menu actions go through click and trigger, which do nothing when disabled, just as for a player.
void Session::Impl::execute(const Event& ev)
{
    switch (ev.kind) {
    case Kind::Tick1: Q_EMIT w->Timer1.tick(); break;
    case Kind::TickFlash: Q_EMIT w->TimeFlash.tick(); break;
    case Kind::TickEnd: Q_EMIT w->timeEnd.tick(); break;
    case Kind::Key: {
        // Keys go where the player's keys go: to the widget with the focus,
        // when it is in the main window, else to the well.
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != w.get())
            target = w->wClient;
        const KeyDef& k = kKeys[ev.nArg];
        QTest::keyClick(target, static_cast<Qt::Key>(k.nKey), Qt::KeyboardModifiers(k.nMods));
        break;
    }
    case Kind::Start: w->cmdStart->click(); break;
    case Kind::NewGame: w->mnuFileNewGame->trigger(); break;
    case Kind::Pause: w->mnuFilePause->trigger(); break;
    case Kind::Preview: w->mnuOptionsPre->trigger(); break;
    case Kind::Flash: w->mnuOptionsFlash->trigger(); break;
    case Kind::Level: w->mnuOptionsSLevel->trigger(); break;
    case Kind::View: w->mnuViewScorelist->trigger(); break;
    case Kind::CloseTable: w->scoreWindow()->cmdStart->click(); break;
    case Kind::Clear: w->scoreWindow()->clearScoresCommand->click(); break;
    case Kind::Answer: break;
    case Kind::Paint: break;
    }
}

// Paints everything since the last Paint as one frame. play clears aUnpainted only after this
// returns, because the failure text lists those events.
void Session::Impl::paintFrame()
{
    ++fig.nFrames;
    fig.nFramesOld += pBuild->bEarlier ? 1 : 0;
    fig.nFramesPlain += w->nUserFlash ? 0 : 1;
    // Sets one bit for each level painted: level 12 sets bit 12. The clamp keeps the shift within
    // 32 bits, so levels above 31 share the top bit.
    fig.nFrameLevels |= 1u << std::clamp<int>(w->nLevel, 0, 31);
    frames::paint(*w);
    const std::optional<frames::Mismatch> mm = frames::compare(*w);
    if (!mm)
        return;
    QString cSaved;
    if (!cPictureDir.isEmpty())
        cSaved = QStringLiteral("; pictures in ")
                 + frames::save(
                     *mm,
                     QDir(cPictureDir)
                         .filePath(
                             QStringLiteral("session-%1-event-%2-%3").arg(nSeed).arg(fig.nEvents - 1).arg(mm->cArea)));
    // The first arg fills five markers at once and each later one takes the lowest still left, so
    // the order of the calls must follow the numbers in the text.
    fail(QStringLiteral("frame"),
         QStringLiteral("after %1, painted in one frame, the %2 shows what the game does not hold: %3\n"
                        "the game: %4, program %5, level %6, flash %7, preview %8; piece type %9 form %10 at nLR %11 "
                        "nUD %12 nUDc %13, sprite %14; nEndTick %15%16, nFlashTick %17%18")
             .arg(encode(aUnpainted), mm->cArea, mm->cDetail, fixture::runState(*w),
                  QString::fromLatin1(pBuild->cProgram))
             .arg(w->nLevel)
             .arg(w->nUserFlash ? "on" : "off", w->nUserPre ? "on" : "off")
             .arg(w->nObj)
             .arg(w->nObjForm)
             .arg(w->nLR)
             .arg(w->nUD)
             .arg(w->nUDc)
             .arg(w->fallingSprite() && !w->fallingSprite()->isHidden() ? "shown" : "hidden")
             .arg(w->nEndTick)
             .arg(w->bGameUnderCurtain ? " (a game begun under the curtain)" : "")
             .arg(w->nFlashTick)
             .arg(cSaved));
}

// Checks that the window was due and shows the right content, then plays ticks behind it until an
// answer comes. The event must be observed first, since that is what raises the flags tested
// below.
void Session::Impl::onModal(QDialog* dlg)
{
    if (!dlg->isVisible()) {
        sAnswering.remove(dlg);
        return;
    }
    ++fig.nModals;
    if (aFrames.empty()) {
        fail(QStringLiteral("modal"), QStringLiteral("%1 opened outside any event").arg(dlg->objectName()));
    } else if (!aFrames.back().bObserved) {
        // The event that opened the window has done its part: see it now.
        observe(aFrames.back());
    } else {
        check();
    }

    if (auto* n = qobject_cast<scores::frmScoreName*>(dlg)) {
        if (!m.bExpectName)
            fail(QStringLiteral("name window"), QStringLiteral("opened though no score reaches the table"));
        m.bExpectName = false;
        if (n->Text2->text() != m.cName)
            fail(QStringLiteral("name window"),
                 QStringLiteral("offers \"%1\", expected the last name \"%2\"").arg(n->Text2->text(), m.cName));
    } else if (auto* l = qobject_cast<scores::frmLevel*>(dlg)) {
        if (!m.bExpectLevel)
            fail(QStringLiteral("level window"), QStringLiteral("opened unasked"));
        m.bExpectLevel = false;
        const QList<QListWidgetItem*> aSel = l->List1->selectedItems();
        const int nSel = aSel.isEmpty() ? -1 : l->List1->row(aSel.front());
        // The list is expected to reach only to level 15. A start level of 18, which the store can
        // hold, must therefore open with no row selected.
        const int nWant = m.nStartLevel <= 15 ? m.nStartLevel : -1;
        if (nSel != nWant)
            fail(QStringLiteral("level window"),
                 QStringLiteral("opens with row %1 selected, expected %2").arg(nSel).arg(nWant));
    } else if (qobject_cast<QMessageBox*>(dlg)) {
        if (!m.bExpectBox)
            fail(QStringLiteral("clear scores"), QStringLiteral("a message box opened unasked"));
        m.bExpectBox = false;
    } else {
        fail(QStringLiteral("modal"), QStringLiteral("unknown window %1").arg(dlg->objectName()));
    }

    // A replay can bring events other than ticks here, and they are passed over. When the events
    // run out, the window still gets its default answer, or its loop would not end and the session
    // would hang.
    for (;;) {
        const std::optional<Event> e = nextEvent(true);
        if (!e)
            break;
        if (e->kind == Kind::Answer) {
            answer(dlg, e->nArg, false);
            return;
        }
        // The small window is modal: only the timers reach the game.
        if (isTick(e->kind))
            play(*e);
    }
    answer(dlg, 0, true);
}

// Answers the window as a player would and changes the model to match. nArg picks the answer;
// bDefault picks a fixed one instead: the first entry of kNames, the level window closed, or No.
void Session::Impl::answer(QDialog* dlg, int nArg, bool bDefault)
{
    QPointer<QDialog> p(dlg);
    // Released before the window closes, so that the same object, if shown again, is answered
    // again.
    sAnswering.remove(dlg);
    if (auto* n = qobject_cast<scores::frmScoreName*>(dlg)) {
        const NameAnswer& a = kNames[bDefault ? 0 : static_cast<std::size_t>(nArg) % kNames.size()];
        QString cExpected = n->Text2->text();
        // Without a text the offered name stands. setText puts the whole name in, while typed keys
        // are expected to stop at maxTyped. An empty name cannot be typed, so the selected text is
        // deleted instead.
        if (a.cUtf8) {
            const QString cName = QString::fromUtf8(a.cUtf8);
            n->Text2->selectAll();
            if (!a.bTyped) {
                n->Text2->setText(cName);
                cExpected = cName;
            } else if (cName.isEmpty()) {
                QTest::keyClick(n->Text2, Qt::Key_Delete);
                cExpected.clear();
            } else {
                QTest::keyClicks(n->Text2, cName);
                cExpected = cName.left(n->Text2->maxTyped());
            }
        }
        switch (a.close) {
        case Close::Ok: n->cmdStart->click(); break;
        case Close::Enter: QTest::keyClick(n->Text2, Qt::Key_Return); break;
        case Close::Escape: QTest::keyClick(n->Text2, Qt::Key_Escape); break;
        case Close::CloseBox: n->close(); break;
        }
        // All four ways of closing count the same: even Escape and the close box are expected to
        // enter the score under the name in the field.
        nameEntered(cExpected);
    } else if (auto* l = qobject_cast<scores::frmLevel*>(dlg)) {
        // Values 0 to 15 choose that level, 16 confirms with nothing selected and gives level 0,
        // and 17 and 18 leave without confirming. For nArg = 36, k is 17 and row 36 * 7 % 16 = 12
        // is selected before closing, which must not change the start level.
        const int k = bDefault ? 17 : nArg % 19;
        if (k <= 15) {
            l->List1->setCurrentRow(k);
            l->cmdStart->click();
            m.nStartLevel = k;
        } else if (k == 16) {
            l->List1->clearSelection();
            l->cmdStart->click();
            m.nStartLevel = 0;
        } else {
            l->List1->setCurrentRow((nArg * 7) % 16);
            if (k == 17)
                l->close();
            else
                QTest::keyClick(l->List1, Qt::Key_Escape);
        }
    } else if (auto* b = qobject_cast<QMessageBox*>(dlg)) {
        // Odd arguments say Yes and empty the table. The last name entered is kept in the model,
        // so the next name window must still offer it.
        if (!bDefault && nArg % 2 == 1) {
            b->button(QMessageBox::Yes)->click();
            for (int k = 1; k <= 4; ++k)
                m.aTable[static_cast<std::size_t>(k)] = {QString(), QStringLiteral("0")};
        } else {
            b->button(QMessageBox::No)->click();
        }
    }
    // dlg may be gone by now, hence the QPointer. A window that stayed open is reported and then
    // closed by force, so that its loop ends and the failure can be returned.
    if (p && p->isVisible()) {
        fail(QStringLiteral("modal"), QStringLiteral("%1 stayed open after its answer").arg(p->objectName()));
        p->done(QDialog::Rejected);
    }
}

// Does its work once, however often it is called. After a failure the comparison is left out,
// because model and window no longer agree and more messages would hide the first.
void Session::Impl::finish()
{
    if (bFinished)
        return;
    bFinished = true;
    if (failure)
        return;
    w->close();
    // What the window wrote on closing is what the run left in memory.
    auto expect = [&](const QString& cSection, const QString& cKey, const QString& cWant) {
        const QString cGot = store.read(kApp, cSection, cKey);
        if (cGot != cWant)
            fail(QStringLiteral("saved settings"),
                 QStringLiteral("%1/%2 saved as \"%3\", expected \"%4\"").arg(cSection, cKey, cGot, cWant));
    };
    expect(QStringLiteral("Startup"), QStringLiteral("Level"), QString::number(m.nStartLevel));
    expect(QStringLiteral("Startup"), QStringLiteral("Flash"),
           m.bFlash ? QStringLiteral("True") : QStringLiteral("False"));
    expect(QStringLiteral("Startup"), QStringLiteral("Pre"), m.bPre ? QStringLiteral("True") : QStringLiteral("False"));
    expect(QStringLiteral("Startup"), QStringLiteral("Name"), m.cName);
    for (int k = 1; k <= 4; ++k) {
        expect(QStringLiteral("List"), QStringLiteral("N%1").arg(k), m.aTable[static_cast<std::size_t>(k)].cName);
        expect(QStringLiteral("List"), QStringLiteral("S%1").arg(k), m.aTable[static_cast<std::size_t>(k)].cScore);
    }
}

} // namespace driver
