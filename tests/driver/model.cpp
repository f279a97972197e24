// SPDX-License-Identifier: MIT
// The shadow model: what each event played does to the well, the counters,
// the options and the high-score table, worked out from the window as it was
// before the event, and compared with the window by the invariants.
#include "driver/engine.h"

#include "pieceforms.h"

#include <utility>

namespace driver {

void Session::Impl::observe(Frame& f)
{
    f.bObserved = true;
    const Pre& p = f.pre;
    switch (f.ev.kind) {
    case Kind::Tick1: gravity(p); break;
    case Kind::TickFlash: {
        // The flash ends on its eighth tick, or on the first tick after the
        // option was switched off; either way its timer stops. Until then
        // the rows are covered after the odd ticks and uncovered after the
        // even ones.
        ++m.nFlashTicks;
        const bool bEnds = !m.bFlash || m.nFlashTicks == 8;
        if (bEnds == w->TimeFlash.isEnabled())
            fail(QStringLiteral("flash"), QStringLiteral("after tick %1 with the flash option %2 the flash %3")
                                              .arg(m.nFlashTicks)
                                              .arg(m.bFlash ? "on" : "off")
                                              .arg(bEnds ? "goes on" : "has ended"));
        if (!w->timeEnd.isEnabled())
            for (int k = 0; k < m.nPending; ++k)
                for (int c = 1; c <= 10; ++c)
                    if (m.aRows[static_cast<std::size_t>(k)] <= 20
                        && w->ctlGrid21->cell(c, m.aRows[static_cast<std::size_t>(k)]).bShown
                               != (!bEnds && m.nFlashTicks % 2 == 1))
                        fail(QStringLiteral("flash"),
                             QStringLiteral("after tick %1 row %2 is %3")
                                 .arg(m.nFlashTicks)
                                 .arg(m.aRows[static_cast<std::size_t>(k)])
                                 .arg(w->ctlGrid21->cell(c, m.aRows[static_cast<std::size_t>(k)]).bShown
                                          ? "covered"
                                          : "uncovered"));
        if (!w->TimeFlash.isEnabled()) {
            if (!m.bRemoval)
                fail(QStringLiteral("flash"), QStringLiteral("a flash ended with no rows waiting"));
            completeRemoval(p.nNext);
        }
        break;
    }
    case Kind::TickEnd:
        if (p.nEndTick == 20 && !m.bUnderCurtain)
            reset(false);
        if (p.nEndTick == 40) {
            m.bUnderCurtain = false;
            ++fig.nEnded;
            const std::vector<std::int32_t> a = std::exchange(m.aEnded, {});
            for (const std::int32_t s : a)
                offer(s);
        }
        break;
    case Kind::Key: {
        const Act act = kKeys[f.ev.nArg].act;
        if (act == Act::Left || act == Act::Right || act == Act::Turn)
            move(p, act);
        else if (act == Act::Down && p.bT1)
            gravity(p);
        else if (act == Act::Enter)
            startClick(p);
        else
            expectPiece(p.nObj, p.nForm, p.nLR, p.nUD, p.nUDc, "a key the game leaves alone");
        break;
    }
    case Kind::Start: startClick(p); break;
    case Kind::NewGame: newGame(p); break;
    case Kind::Pause:
        if (p.bPauseEnabled)
            startClick(p);
        break;
    case Kind::Preview: m.bPre = !m.bPre; break;
    case Kind::Flash: m.bFlash = !m.bFlash; break;
    case Kind::Level: m.bExpectLevel = true; break;
    case Kind::View: m.bTableShown = true; break;
    case Kind::CloseTable: m.bTableShown = false; break;
    case Kind::Clear: m.bExpectBox = true; break;
    case Kind::Answer: break;
    case Kind::Paint: break;
    }

    check();
}

bool Session::Impl::freeAt(int nObj, int nForm, int nLR, int nRow) const
{
    bool bFree = nForm >= 1 && nForm <= fixture::formCount(nObj);
    fixture::forEachCell(nObj, nForm, nLR, nRow, [&](int c, int r) {
        bFree = bFree && c >= 1 && c <= 10 && r >= 1 && r <= 24
                && m.aGrid[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] == 0;
    });
    return bFree;
}

void Session::Impl::gravity(const Pre& p)
{
    const int nRow = p.nUD + p.nUDc;
    if (nRow > 1 && freeAt(p.nObj, p.nForm, p.nLR, nRow - 1)) {
        expectPiece(p.nObj, p.nForm, p.nLR, p.nUD - 1, p.nUDc, "a step down onto free cells");
        return;
    }
    lock(p);
}

void Session::Impl::lock(const Pre& p)
{
    ++fig.nLocks;
    const auto t = static_cast<std::int8_t>(p.nObj);
    fixture::forEachCell(p.nObj, p.nForm, p.nLR, p.nUD + p.nUDc, [&](int c, int r) {
        if (c < 1 || c > 10 || r < 1 || r > 24
            || m.aGrid[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] != 0) {
            fail(QStringLiteral("lock"),
                 QStringLiteral("piece %1 locks onto cell (%2, %3), which is not free").arg(p.nObj).arg(c).arg(r));
            return;
        }
        m.aGrid[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = t;
        m.aShown[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = t;
    });
    // Gravity is off while rows blink, and New Game ends a blink with the
    // well it resets: no piece can lock now.
    if (m.bRemoval)
        fail(QStringLiteral("flash"), QStringLiteral("piece %1 locks while rows blink").arg(p.nObj));
    std::array<int, 4> aFull {};
    int nFull = 0;
    for (int r = 1; r <= 24; ++r) {
        bool bFull = true;
        for (int c = 1; c <= 10; ++c)
            bFull = bFull && m.aGrid[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] != 0;
        if (!bFull)
            continue;
        for (std::size_t c = 1; c <= 10; ++c)
            m.aGrid[c][static_cast<std::size_t>(r)] = 0;
        if (nFull < 4)
            aFull[static_cast<std::size_t>(nFull++)] = r;
    }
    if (nFull == 0) {
        newPiece(p.nNext);
        return;
    }
    m.aRows = aFull;
    m.nPending = nFull;
    m.bRemoval = true;
    m.nFlashTicks = 0;
    if (!m.bFlash)
        completeRemoval(p.nNext);
}

void Session::Impl::dropPending()
{
    // Every row of the list goes, in one step; the rows above close the gaps.
    const int n = m.nPending;
    auto drop = [&](Board& b) {
        for (std::size_t c = 1; c <= 10; ++c) {
            std::array<std::int8_t, 25> aKept {};
            std::size_t nTo = 1;
            for (int r = 1; r <= 24; ++r) {
                bool bGone = false;
                for (int k = 0; k < n; ++k)
                    bGone = bGone || m.aRows[static_cast<std::size_t>(k)] == r;
                if (!bGone)
                    aKept[nTo++] = b[c][static_cast<std::size_t>(r)];
            }
            b[c] = aKept;
        }
    };
    drop(m.aGrid);
    drop(m.aShown);
}

void Session::Impl::completeRemoval(int nNext)
{
    const int n = m.nPending;
    dropPending();
    if (n >= 1 && n <= 4)
        m.nScore += kPoints[static_cast<std::size_t>(n)] * (m.nLevel + 1);
    m.nLines += n;
    if (m.nLines >= 0 && m.nLines <= 209 && m.nStartLevel < m.nLines / 10)
        m.nLevel = m.nLines / 10;
    m.nLblScore = m.nScore;
    m.nLblLevel = m.nLevel;
    m.nLblLines = m.nLines;
    fig.nLines += n;
    if (n >= 1 && n <= 4)
        ++fig.aClears[n];
    m.bRemoval = false;
    m.nPending = 0;
    newPiece(nNext);
}

void Session::Impl::reset(bool bLevelLabel)
{
    m.aGrid = {};
    m.aShown = {};
    if (bLevelLabel)
        m.nLblLevel = m.nStartLevel;
}

void Session::Impl::newGameStart()
{
    // The first piece comes before the counters are set, so a well still
    // full from before ends the game with the old score.
    newPiece(0);
    m.nScore = 0;
    m.nLines = 0;
    m.nLevel = m.nStartLevel;
    m.nLblScore = 0;
    m.nLblLevel = m.nLevel;
    m.nLblLines = 0;
    m.bStarted = true;
    ++fig.nStarted;
    nStyle = gDraw() % 2 == 0 ? 0 : gDraw() % 4 == 0 ? 1 : 2;
    nGreedy = 30 + static_cast<int>(gDraw() % 60);
    bWell = gDraw() % 2 == 0;
}

void Session::Impl::startClick(const Pre& p)
{
    if (p.bWelcome) {
        reset(true);
        newGameStart();
    } else if (p.cCaption == kStart) {
        if (p.cTag != QLatin1String("114")) {
            // Before the first piece, which may find its place taken at once
            // and start the curtain over for the new game.
            m.bUnderCurtain = m.bUnderCurtain || p.bEnd;
            newGameStart();
        } else
            gravity(p); // a paused game goes on with one step at once
    }
    // With the caption "&PAUSE" a click pauses, or does nothing while gravity
    // is off; neither touches the model.
}

void Session::Impl::newGame(const Pre& p)
{
    if (p.cCaption == kStart)
        startClick(p);
    // The rows blinking now, of the running game or of the step a paused
    // one took just above, go with the well: nothing is scored, no piece
    // comes, and the counters show what they showed.
    m.bRemoval = false;
    m.nPending = 0;
    m.nFlashTicks = 0;
    reset(true);
}

int Session::Impl::rankOf(std::int64_t nScore) const
{
    for (int i = 1; i <= 4; ++i)
        if (nScore >= valueOf(m.aTable[static_cast<std::size_t>(i)].cScore))
            return i;
    return 0;
}

void Session::Impl::newPiece(int nExpected)
{
    // The piece that enters is the one the preview announced, except the
    // first of a game, which is drawn just before it enters.
    const int t = w->nObj;
    if (nExpected != 0 && t != nExpected)
        fail(QStringLiteral("next piece"),
             QStringLiteral("type %1 entered, the next piece was %2").arg(t).arg(nExpected));
    const int nRow = t == 1 ? 17 : 16;
    bool bBlocked = false;
    fixture::forEachCell(t, 1, 0, nRow, [&](int c, int r) {
        bBlocked = bBlocked || m.aGrid[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] != 0;
    });
    expectPiece(t, 1, 0, nRow, 0, "a new piece");
    if (bBlocked) {
        // The curtain starts, or starts over, for this game.
        m.aEnded.push_back(m.nScore);
        m.bUnderCurtain = false;
    }
}

void Session::Impl::offer(std::int32_t nFinal)
{
    if (pBuild->bZeroNeverEnters && nFinal == 0)
        return;
    if (rankOf(nFinal) == 0)
        return;
    if (m.bNameOpen) {
        m.qWaiting.push_back(nFinal);
        return;
    }
    m.bNameOpen = true;
    m.bExpectName = true;
    m.nOffered = nFinal;
}

void Session::Impl::nameEntered(const QString& cName)
{
    m.cName = cName;
    if (const int i = rankOf(m.nOffered); i != 0) {
        for (int j = 4; j > i; --j)
            m.aTable[static_cast<std::size_t>(j)] = m.aTable[static_cast<std::size_t>(j - 1)];
        m.aTable[static_cast<std::size_t>(i)] = {cName, QString::number(m.nOffered)};
    }
    m.bTableShown = true;
    m.bNameOpen = false;
    // Scores that came while the name was typed are offered now, in order;
    // one that no longer reaches the table is dropped and the next one tried.
    while (!m.qWaiting.empty()) {
        const std::int32_t s = m.qWaiting.front();
        m.qWaiting.pop_front();
        if ((pBuild->bZeroNeverEnters && s == 0) || rankOf(s) == 0)
            continue;
        m.bNameOpen = true;
        m.bExpectName = true;
        m.nOffered = s;
        break;
    }
}

void Session::Impl::move(const Pre& p, Act act)
{
    int nLR = p.nLR, nForm = p.nForm, nUDc = p.nUDc;
    if (p.nObj >= 1 && p.nObj <= 7) {
        // A move or turn goes through exactly when the piece's cells in the
        // new place lie inside the well and are free.
        if (act == Act::Left && freeAt(p.nObj, nForm, nLR - 1, p.nUD + nUDc))
            nLR -= 1;
        if (act == Act::Right && freeAt(p.nObj, nForm, nLR + 1, p.nUD + nUDc))
            nLR += 1;
        if (act == Act::Turn) {
            const int nNew = fixture::formAfterTurn(p.nObj, nForm);
            const int nNewUDc = fixture::formUDc(p.nObj, nNew);
            if (freeAt(p.nObj, nNew, nLR, p.nUD + nNewUDc)) {
                nForm = nNew;
                nUDc = nNewUDc;
            }
        }
    }
    expectPiece(p.nObj, nForm, nLR, p.nUD, nUDc, act == Act::Turn ? "a turn" : "a move sideways");
}

} // namespace driver
