// SPDX-License-Identifier: MIT
// Drawing a session's next event from its seed: behind a small window a tick
// or an answer; otherwise a paint, the rest of a burst of ticks, a step of
// the plan that steers the falling piece, or one of the player's events drawn
// by weight from what the window shows.
#include "driver/engine.h"

#include "pieceforms.h"
#include "scores/frmscore.h"

#include <algorithm>

namespace driver {

namespace {

// What a draw by weight can give.
enum class Pick {
    Tick1,
    TickFlash,
    TickEnd,
    Down,    // a down key
    Lateral, // left, right or turn
    Start,   // START/PAUSE
    Enter,
    NewGame,
    Pause, // File > Pause
    Idle,  // a key the game leaves alone
    Preview,
    Flash,
    Level,
    View,
    CloseTable,
    Clear,
};

struct Choice {
    double dWeight;
    Pick pick;
};

// A choice at random, each with the chance of its weight; dUniform is a draw
// in [0, 1).
Pick chooseByWeight(const std::vector<Choice>& a, double dUniform)
{
    double dSum = 0;
    for (const Choice& c : a)
        dSum += c.dWeight;
    double x = dUniform * dSum;
    for (const Choice& c : a) {
        if (x < c.dWeight)
            return c.pick;
        x -= c.dWeight;
    }
    return a.back().pick;
}

// The well's shape after a piece is placed: rows it fills, holes under the
// top cell of each column, the columns' heights and the steps between
// neighbours. With bWell column 10 is left out, kept for straight pieces.
struct WellShape {
    int nCleared = 0, nHoles = 0, nHeights = 0, nBumps = 0;
};

WellShape shapeOf(const Board& b, bool bWell)
{
    WellShape s;
    for (int r = 1; r <= 24; ++r) {
        bool bFull = true;
        for (int c = 1; c <= 10; ++c)
            bFull = bFull && b[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] != 0;
        s.nCleared += bFull ? 1 : 0;
    }
    int nPrev = -1;
    for (int c = 1; c <= (bWell ? 9 : 10); ++c) {
        int h = 0;
        for (int r = 24; r >= 1 && h == 0; --r)
            if (b[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] != 0)
                h = r;
        for (int r = 1; r < h; ++r)
            s.nHoles += b[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] == 0 ? 1 : 0;
        s.nHeights += h;
        if (nPrev >= 0)
            s.nBumps += std::abs(h - nPrev);
        nPrev = h;
    }
    return s;
}

} // namespace

double Session::Impl::uniform()
{
    return std::uniform_real_distribution<double>(0.0, 1.0)(gDraw);
}

int Session::Impl::below(int n)
{
    return static_cast<std::uint8_t>(gDraw() % static_cast<std::uint64_t>(n));
}

Event Session::Impl::draw(bool bModal)
{
    if (bModal)
        return drawBehindModal();
    // Most events are painted at once; now and then a few reach the window
    // before it paints, as keys typed fast or a loaded machine bring them,
    // and are handled in one pass of the event loop.
    if (bFrames && !aUnpainted.empty() && uniform() < 0.6)
        return {Kind::Paint};
    if (nBurst > 0) {
        --nBurst;
        return {kBurst};
    }
    if (nStyle != 0 && w->Timer1.isEnabled() && w->fallingSprite() && !w->fallingSprite()->isHidden()
        && uniform() < 0.85) {
        if (const std::optional<Event> e = planStep())
            return *e;
    }
    return drawByWeight();
}

Event Session::Impl::drawBehindModal()
{
    // The game runs on behind a small window: ticks come, keys do not.
    const bool t1 = w->Timer1.isActive(), tf = w->TimeFlash.isActive(), te = w->timeEnd.isActive();
    if (uniform() < 0.7 || (!t1 && !tf && !te))
        return {Kind::Answer, static_cast<std::uint8_t>(below(256))};
    if (t1 && (uniform() < 0.7 || (!tf && !te)))
        return {Kind::Tick1};
    return {tf ? Kind::TickFlash : Kind::TickEnd};
}

Event Session::Impl::drawByWeight()
{
    const bool t1 = w->Timer1.isActive(), tf = w->TimeFlash.isActive(), te = w->timeEnd.isActive();
    const QString rs = fixture::runState(*w);
    const bool bWaiting = rs == QLatin1String("Welcome") || rs == QLatin1String("Ready")
                          || rs == QLatin1String("Paused") || rs == QLatin1String("Ending (reset)");
    const bool bTable = w->scoreWindow() && w->scoreWindow()->isVisible();

    std::vector<Choice> a;
    auto add = [&](double d, Pick pick) {
        if (d > 0)
            a.push_back({d, pick});
    };
    add(t1 ? 30 : 0, Pick::Tick1);
    add(tf ? 40 : 0, Pick::TickFlash);
    add(te ? 40 : 0, Pick::TickEnd);
    add(w->Timer1.isEnabled() ? 28 : 1, Pick::Down);
    add(dLateral, Pick::Lateral);
    add(bWaiting ? 30 : 1.2, Pick::Start);
    add(bWaiting ? 6 : 0.6, Pick::Enter);
    add(rs == QLatin1String("Paused") || rs == QLatin1String("Ready") ? 1.5 : 0.25, Pick::NewGame);
    add(0.6, Pick::Pause);
    add(0.8, Pick::Idle);
    add(0.2, Pick::Preview);
    add(0.25, Pick::Flash);
    add(0.15, Pick::Level);
    add(0.1, Pick::View);
    add(bTable ? 0.4 : 0, Pick::CloseTable);
    add(bTable ? 0.08 : 0, Pick::Clear);

    // A tick may start a burst of more of its kind.
    auto tick = [&](Kind k, double dBurst, int nMax) {
        if (uniform() < dBurst) {
            kBurst = k;
            nBurst = 1 + below(nMax);
        }
        return Event {k};
    };
    switch (chooseByWeight(a, uniform())) {
    case Pick::Tick1: return tick(Kind::Tick1, 0.1, 20);
    case Pick::TickFlash: return tick(Kind::TickFlash, 0.2, 8);
    case Pick::TickEnd: return tick(Kind::TickEnd, 0.3, 40);
    case Pick::Down: return keyOf(Act::Down);
    case Pick::Lateral: {
        const int k = below(5);
        return keyOf(k < 2 ? Act::Left : k < 4 ? Act::Right : Act::Turn);
    }
    case Pick::Start: return {Kind::Start};
    case Pick::Enter: return keyOf(Act::Enter);
    case Pick::NewGame: return {Kind::NewGame};
    case Pick::Pause: return {Kind::Pause};
    case Pick::Idle: return keyOf(Act::None);
    case Pick::Preview: return {Kind::Preview};
    case Pick::Flash: return {Kind::Flash};
    case Pick::Level: return {Kind::Level};
    case Pick::View: return {Kind::View};
    case Pick::CloseTable: return {Kind::CloseTable};
    case Pick::Clear: break;
    }
    return {Kind::Clear};
}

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
    const long nPiece = fig.nLocks + fig.nStarted;
    if (nPiece != nPlanFor) {
        nPlanFor = nPiece;
        nPlanSteps = 0;
        plan();
    }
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
        nPlanSteps = 12;
        return keyOf(Act::Turn);
    }
    return gDraw() % 2 ? keyOf(Act::Down) : Event {Kind::Tick1};
}

void Session::Impl::plan()
{
    nTargetForm = w->nObjForm;
    nTargetLR = w->nLR;
    bWallTurn = false;
    if (nStyle == 2 && nGreedy > 0) {
        --nGreedy;
        planBestPlace();
    } else if (nStyle == 1 || nStyle == 2) {
        planRandomPlace();
    }
}

void Session::Impl::planBestPlace()
{
    // The place that leaves the well lowest, with the fewest holes: the
    // usual weights of a simple placing player.
    const int nObj = w->nObj;
    const int nForms = std::max(1, fixture::formCount(nObj));
    double dBest = -1e9;
    for (int f = 1; f <= nForms; ++f)
        for (int lr = -5; lr <= 6; ++lr) {
            int nRow = w->nUD + fixture::formUDc(nObj, f);
            if (!freeAt(nObj, f, lr, nRow))
                continue;
            while (nRow > 1 && freeAt(nObj, f, lr, nRow - 1))
                --nRow;
            Board b = m.aGrid;
            fixture::forEachCell(nObj, f, lr, nRow, [&](int c, int r) {
                b[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = 1;
            });
            const WellShape s = shapeOf(b, bWell);
            double d = -0.51 * s.nHeights + 0.76 * s.nCleared * 10 - 0.36 * s.nHoles - 0.18 * s.nBumps;
            if (bWell) {
                // Keep the last column free and fill it with straight
                // pieces, for clears of three and four rows.
                bool bInWell = false;
                fixture::forEachCell(nObj, f, lr, nRow, [&](int c, int) { bInWell = bInWell || c == 10; });
                if (bInWell && (s.nCleared < 3 || !(nObj == 1 && f == 2)))
                    d -= 25;
                if (s.nCleared >= 3)
                    d += 60.0 * s.nCleared;
            }
            if (d > dBest) {
                dBest = d;
                nTargetForm = f;
                nTargetLR = lr;
            }
        }
}

void Session::Impl::planRandomPlace()
{
    // A form and a place in the well for it, at random.
    const int nObj = w->nObj;
    const int nForms = std::max(1, fixture::formCount(nObj));
    const int f = 1 + static_cast<int>(gDraw() % static_cast<std::uint64_t>(nForms));
    std::vector<int> aLR;
    for (int lr = -5; lr <= 6; ++lr) {
        bool bInside = f >= 1 && f <= fixture::formCount(nObj);
        fixture::forEachCell(nObj, f, lr, 5, [&](int c, int) { bInside = bInside && c >= 1 && c <= 10; });
        if (bInside)
            aLR.push_back(lr);
    }
    if (!aLR.empty()) {
        nTargetForm = f;
        // Often against a wall, where moves and turns meet the margins.
        const std::uint64_t x = gDraw() % 5;
        nTargetLR = x == 0 ? aLR.front() : x == 1 ? aLR.back() : aLR[gDraw() % aLR.size()];
        bWallTurn = gDraw() % 3 == 0;
    }
}

} // namespace driver
