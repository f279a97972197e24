// SPDX-License-Identifier: MIT
// Playing a session: the window opened on a store seeded from the session's
// seed, the events drawn (draw.cpp) or replayed and sent along the player's
// paths, the small modal windows answered as they open (modals.cpp), and what
// the window saved checked at the end. After each event the model follows it
// (model.cpp) and the invariants are checked (invariants.cpp).
#include "driver/engine.h"

#include "framecheck.h"

#include "scores/frmscore.h"

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <algorithm>

namespace driver {

namespace {

QString trueFalse(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

} // namespace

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

Session::Impl::Impl(std::uint64_t nSessionSeed)
    : nSeed(nSessionSeed)
    , rnd(splitmix(nSessionSeed ^ 0x51ED))
{
    std::mt19937_64 g(nSessionSeed);
    pBuild = playsEarlierBuild(nSessionSeed) ? &game::kBuild12 : &game::kBuild121;
    g.discard(1);
    chooseStart(g);
    gDraw.seed(g());
    seedStore();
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

void Session::Impl::chooseStart(std::mt19937_64& g)
{
    // The stored values the window starts from, and how this session plays.
    auto pick = [&](int n) { return static_cast<int>(g() % static_cast<std::uint64_t>(n)); };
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
    for (int k = 1; k <= 4; ++k)
        m.aTable[static_cast<std::size_t>(k)] = {QString::fromUtf8(t[static_cast<std::size_t>(2 * k - 2)]),
                                                 QString::fromUtf8(t[static_cast<std::size_t>(2 * k - 1)])};
    static const std::array<double, 6> kLateral {0, 3, 8, 8, 15, 25};
    dLateral = kLateral[static_cast<std::size_t>(pick(6))];
    nStyle = pick(20) < 10 ? 0 : pick(8) < 2 ? 1 : 2;
}

void Session::Impl::seedStore()
{
    store.write(kApp, QStringLiteral("Startup"), QStringLiteral("First"), QStringLiteral("No"));
    store.write(kApp, QStringLiteral("Startup"), QStringLiteral("Level"), QString::number(m.nStartLevel));
    store.write(kApp, QStringLiteral("Startup"), QStringLiteral("Flash"), trueFalse(m.bFlash));
    store.write(kApp, QStringLiteral("Startup"), QStringLiteral("Pre"), trueFalse(m.bPre));
    store.write(kApp, QStringLiteral("Startup"), QStringLiteral("Name"), m.cName);
    for (int k = 1; k <= 4; ++k) {
        store.write(kApp, QStringLiteral("List"), QStringLiteral("N%1").arg(k),
                    m.aTable[static_cast<std::size_t>(k)].cName);
        store.write(kApp, QStringLiteral("List"), QStringLiteral("S%1").arg(k),
                    m.aTable[static_cast<std::size_t>(k)].cScore);
    }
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

void Session::Impl::finish()
{
    if (bFinished)
        return;
    bFinished = true;
    if (failure)
        return;
    w->close();
    // What the window wrote on closing is what the run left in memory.
    expectSaved(QStringLiteral("Startup"), QStringLiteral("Level"), QString::number(m.nStartLevel));
    expectSaved(QStringLiteral("Startup"), QStringLiteral("Flash"), trueFalse(m.bFlash));
    expectSaved(QStringLiteral("Startup"), QStringLiteral("Pre"), trueFalse(m.bPre));
    expectSaved(QStringLiteral("Startup"), QStringLiteral("Name"), m.cName);
    for (int k = 1; k <= 4; ++k) {
        expectSaved(QStringLiteral("List"), QStringLiteral("N%1").arg(k), m.aTable[static_cast<std::size_t>(k)].cName);
        expectSaved(QStringLiteral("List"), QStringLiteral("S%1").arg(k), m.aTable[static_cast<std::size_t>(k)].cScore);
    }
}

void Session::Impl::expectSaved(const QString& cSection, const QString& cKey, const QString& cWant)
{
    const QString cGot = store.read(kApp, cSection, cKey);
    if (cGot != cWant)
        fail(QStringLiteral("saved settings"),
             QStringLiteral("%1/%2 saved as \"%3\", expected \"%4\"").arg(cSection, cKey, cGot, cWant));
}

} // namespace driver
