// SPDX-License-Identifier: MIT
// The invariants checked after every event: the well, the board display, the
// falling sprite, the counters, the high-score table and the run state, each
// against the model and against each other. The first failure is kept.
#include "driver/engine.h"

#include "pieceforms.h"
#include "scores/frmscore.h"

#include <algorithm>
#include <functional>

namespace driver {

namespace {

using fixture::kCell;

// Compares the live window w with the model m after an event and keeps the first difference in
// failure, with pictures of the well drawn from the top row down. check() runs the checks in a
// fixed order, and each of them returns at its first mismatch. They read the window without
// changing it, but checkState() ends by clearing m.bGhost, a flag that checkDisplay() has read
// earlier in the same pass.
QString boardPicture(const std::function<char(int, int)>& fCell, int nTop)
{
    QString s;
    for (int r = nTop; r >= 1; --r) {
        s += QLatin1String("\n    ");
        for (int c = 1; c <= 10; ++c)
            s += QLatin1Char(fCell(c, r));
        s += QStringLiteral(" %1").arg(r);
    }
    return s;
}

} // namespace

void Session::Impl::fail(const QString& cCheck, const QString& cDetail)
{
    // Later failures are often only consequences of the first, and shrink() compares the name of
    // the check, so the first one must stay.
    if (failure)
        return;
    // The count already includes the event just played, so after 5 events the index is 4. The
    // lower bound of 0 covers a failure before any event, where -1 would turn into a huge unsigned
    // index.
    failure = Failure {cCheck, cDetail, static_cast<std::size_t>(std::max(0L, fig.nEvents - 1))};
}

QString Session::Impl::gridPicture() const
{
    // In nGrid a settled cell holds 2, whatever piece it came from, so this picture can show only
    // full or free.
    return boardPicture([&](int c, int r) { return w->nGrid.at(c, r) == 2 ? '#' : '.'; }, 20);
}

QString Session::Impl::modelPicture(const Board& b) const
{
    return boardPicture(
        [&](int c, int r) {
            // Types run from 1 to 7, so one digit is enough: a cell left by type 3 is drawn as 3.
            const int t = b[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            return t == 0 ? '.' : static_cast<char>('0' + t);
        },
        20);
}

void Session::Impl::expectPiece(int nObj, int nForm, int nLR, int nUD, int nUDc, const char* cWhy)
{
    // All five values must match one by one. The row of the piece is nUD + nUDc, so 10 + 0 and 9 +
    // 1 stand at the same height, yet a wrong split between the two still fails here.
    if (w->nObj != nObj || w->nObjForm != nForm || w->nLR != nLR || w->nUD != nUD || w->nUDc != nUDc)
        fail(QStringLiteral("piece"),
             QStringLiteral(
                 "after %1: type %2 form %3 nLR %4 nUD %5 nUDc %6, expected type %7 form %8 nLR %9 nUD %10 nUDc %11")
                 .arg(QString::fromLatin1(cWhy))
                 .arg(w->nObj)
                 .arg(w->nObjForm)
                 .arg(w->nLR)
                 .arg(w->nUD)
                 .arg(w->nUDc)
                 .arg(nObj)
                 .arg(nForm)
                 .arg(nLR)
                 .arg(nUD)
                 .arg(nUDc));
}

void Session::Impl::check()
{
    if (failure)
        return;
    // A failing check does not stop the ones after it, but fail() ignores what they report. The
    // order therefore decides the name of a failure: a wrong well is reported as a board fault
    // even if the display and the sprite are wrong as well.
    checkBoard();
    checkDisplay();
    checkSprite();
    checkCounters();
    checkTable();
    checkState();
}

void Session::Impl::checkBoard()
{
    // Takes in the margins too: columns 0 and 11, row 0 and the rows above the well. A bad value
    // there would go unseen in the comparison with the model, which covers columns 1 to 10 and
    // rows 1 to 24.
    for (int c = 0; c <= 11; ++c)
        for (int r = 0; r <= 24; ++r) {
            const int v = w->nGrid.at(c, r);
            if (v != 0 && v != 2)
                return fail(QStringLiteral("board values"),
                            QStringLiteral("cell (%1, %2) holds %3").arg(c).arg(r).arg(v));
            // Rows 20 to 24 may hold a falling piece but no settled cell, so a 2 at (4, 20) fails
            // even if the model has a piece there too.
            if (v == 2 && (c < 1 || c > 10 || r < 1 || r > 19))
                return fail(QStringLiteral("board margins"), QStringLiteral("cell (%1, %2) is settled").arg(c).arg(r));
        }
    // The model holds a type where nGrid holds 2, so only full against free can be compared.
    // Whether the type is right shows in the colour, which checkDisplay() tests.
    for (std::size_t c = 1; c <= 10; ++c)
        for (std::size_t r = 1; r <= 24; ++r)
            if ((w->nGrid.at(static_cast<int>(c), static_cast<int>(r)) == 2) != (m.aGrid[c][r] != 0))
                return fail(QStringLiteral("board"),
                            QStringLiteral("nGrid holds%1\nexpected%2").arg(gridPicture(), modelPicture(m.aGrid)));
}

void Session::Impl::checkDisplay()
{
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 24; ++r) {
            const display::BoardCell& bc = w->ctlGrid1->cell(c, r);
            const int t = m.aShown[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            // The colour a settled cell must have is the colour of the
            // sprite of the piece type that settled there.
            if (bc.bShown != (t != 0)
                || (t != 0 && bc.cFill != w->aFalling[static_cast<std::size_t>(t)]->fillColour())) {
                const QString cShown = boardPicture(
                    [&](int cc, int rr) {
                        const display::BoardCell& x = w->ctlGrid1->cell(cc, rr);
                        return !x.bShown                    ? '.'
                               : x.cFill == fixture::kMid   ? 'M'
                               : x.cFill == fixture::kLight ? 'L'
                                                            : '?';
                    },
                    20);
                return fail(
                    QStringLiteral("display"),
                    QStringLiteral(
                        "cell (%1, %2): the board display shows (L light, M mid grey)%3\nexpected (piece types)%4")
                        .arg(c)
                        .arg(r)
                        .arg(cShown, modelPicture(m.aShown)));
            }
        }
    if (!w->TimeFlash.isEnabled()) {
        for (int c = 1; c <= 10; ++c)
            for (int r = 1; r <= 24; ++r)
                if (w->ctlGrid1->cell(c, r).bShown != (w->nGrid.at(c, r) == 2))
                    return fail(
                        QStringLiteral("display"),
                        QStringLiteral("outside a line clear cell (%1, %2) is drawn %3 but the board holds %4; the "
                                       "display shows%5\nthe board holds%6")
                            .arg(c)
                            .arg(r)
                            .arg(w->ctlGrid1->cell(c, r).bShown)
                            .arg(w->nGrid.at(c, r))
                            .arg(boardPicture(
                                     [&](int cc, int rr) { return w->ctlGrid1->cell(cc, rr).bShown ? '#' : '.'; }, 20),
                                 gridPicture()));
    }
    // The overlay covers nothing of a game in play, and the pause cover
    // carries its message.
    if (!w->TimeFlash.isEnabled() && (!w->timeEnd.isEnabled() || m.bUnderCurtain)) {
        const QString rs = fixture::runState(*w);
        if (rs == QLatin1String("Running")) {
            for (int c = 1; c <= 10; ++c)
                for (int r = 1; r <= 20; ++r)
                    if (w->ctlGrid21->cell(c, r).bShown)
                        return fail(QStringLiteral("overlay"),
                                    QStringLiteral("overlay cell (%1, %2) covers a running game").arg(c).arg(r));
            if (!w->ctlGrid21->message()->isHidden())
                return fail(QStringLiteral("overlay"), QStringLiteral("the pause message shows in a running game"));
        } else if (rs == QLatin1String("Paused") && w->ctlGrid21->message()->isHidden()) {
            return fail(QStringLiteral("overlay"), QStringLiteral("a paused game shows no pause message"));
        }
    }
    for (int t = 1; t <= 7; ++t)
        if (!w->aPreview[static_cast<std::size_t>(t)]->isHidden() && (!m.bPre || t != w->nObjNext))
            return fail(QStringLiteral("preview"),
                        QStringLiteral("preview of type %1 shown; next piece %2, preview option %3")
                            .arg(t)
                            .arg(w->nObjNext)
                            .arg(m.bPre));
}

void Session::Impl::checkSprite()
{
    pieces::PieceSprite* s = w->fallingSprite();
    for (int t = 1; t <= 7; ++t) {
        pieces::PieceSprite* o = w->aFalling[static_cast<std::size_t>(t)];
        if (o != s && !o->isHidden())
            return fail(QStringLiteral("sprite"),
                        QStringLiteral("%1 is shown but the falling piece is %2").arg(o->objectName(), w->cMas));
    }
    if (!s || s->isHidden())
        return;
    if (s->pieceType() != w->nObj || s->nForm != w->nObjForm)
        return fail(QStringLiteral("sprite"), QStringLiteral("sprite %1 in form %2, piece type %3 form %4")
                                                  .arg(s->objectName())
                                                  .arg(s->nForm)
                                                  .arg(w->nObj)
                                                  .arg(w->nObjForm));
    std::vector<std::pair<int, int>> aDrawn, aHeld;
    for (const QPoint& lc : s->shownCells()) {
        const QPoint px = s->pos() + lc * kCell;
        if (px.x() % kCell != 0 || (504 - px.y()) % kCell != 0)
            return fail(
                QStringLiteral("sprite"),
                QStringLiteral("%1 stands off the cell grid at %2, %3").arg(s->objectName()).arg(s->x()).arg(s->y()));
        aDrawn.emplace_back(px.x() / kCell, (504 - px.y()) / kCell);
    }
    fixture::forEachCell(w->nObj, w->nObjForm, w->nLR, w->nUD + w->nUDc,
                         [&](int c, int r) { aHeld.emplace_back(c, r); });
    std::sort(aDrawn.begin(), aDrawn.end());
    std::sort(aHeld.begin(), aHeld.end());
    auto list = [](const std::vector<std::pair<int, int>>& a) {
        QStringList l;
        for (const auto& [c, r] : a)
            l << QStringLiteral("(%1,%2)").arg(c).arg(r);
        return l.join(QLatin1Char(' '));
    };
    if (aDrawn != aHeld)
        return fail(
            QStringLiteral("sprite"),
            QStringLiteral("%1 draws %2 but the piece holds %3").arg(s->objectName(), list(aDrawn), list(aHeld)));
    for (const auto& [c, r] : aDrawn) {
        if (c < 1 || c > 10 || r < 1 || r > 24)
            return fail(QStringLiteral("sprite"),
                        QStringLiteral("the falling piece reaches outside the well at (%1, %2)").arg(c).arg(r));
        if (w->nGrid.at(c, r) == 2)
            return fail(
                QStringLiteral("sprite"),
                QStringLiteral("the falling piece overlaps settled cell (%1, %2)%3").arg(c).arg(r).arg(gridPicture()));
    }
}

void Session::Impl::checkCounters()
{
    const QString cShown = QStringLiteral("%1 %2 %3")
                               .arg(w->lblScore->text(), w->lblLevel->text(), w->lblLines->text());
    // The model keeps the figures on the labels apart from the counters behind them, so each set
    // is checked on its own. The labels are compared as text: an empty label or a leading zero
    // fails even if the number is right.
    const QString cWant = QStringLiteral("%1 %2 %3").arg(m.nLblScore).arg(m.nLblLevel).arg(m.nLblLines);
    if (cShown != cWant)
        return fail(QStringLiteral("counters"),
                    QStringLiteral("score, level, lines show %1, expected %2").arg(cShown, cWant));
    if (w->nScore != m.nScore || w->nLevel != m.nLevel || w->nLines != m.nLines)
        return fail(QStringLiteral("counters"), QStringLiteral("nScore %1 nLevel %2 nLines %3, expected %4 %5 %6")
                                                    .arg(w->nScore)
                                                    .arg(w->nLevel)
                                                    .arg(w->nLines)
                                                    .arg(m.nScore)
                                                    .arg(m.nLevel)
                                                    .arg(m.nLines));
    // The range test guards the index into kGravity, which has 21 entries: level 0 must give 870
    // ms and level 20 must give 5 ms. The interval is compared whether or not Timer1 is running,
    // so a paused game is checked as well.
    if (m.bStarted && m.nLevel >= 0 && m.nLevel <= 20
        && w->Timer1.interval() != kGravity[static_cast<std::size_t>(m.nLevel)])
        return fail(QStringLiteral("speed"),
                    QStringLiteral("gravity every %1 ms at level %2").arg(w->Timer1.interval()).arg(m.nLevel));
}

void Session::Impl::checkTable()
{
    for (std::size_t k = 1; k <= 4; ++k) {
        const util::ScoreEntry& e = util::aScores[k];
        if (e.cName != m.aTable[k].cName || e.cScore != m.aTable[k].cScore)
            return fail(QStringLiteral("high scores"),
                        QStringLiteral("rank %1 holds \"%2\" %3, expected \"%4\" %5")
                            .arg(k)
                            .arg(e.cName, e.cScore, m.aTable[k].cName, m.aTable[k].cScore));
        // The order is checked apart from the model, so a table that both have wrong in the same
        // way is still found. Equal scores may stand next to each other; rank 4 has no rank below
        // it to compare with.
        if (k < 4 && e.nValue() < util::aScores[k + 1].nValue())
            return fail(QStringLiteral("high scores"),
                        QStringLiteral("rank %1 scores below rank %2").arg(k).arg(k + 1));
    }
    if (util::nStartLevel != m.nStartLevel)
        return fail(QStringLiteral("starting level"),
                    QStringLiteral("%1, expected %2").arg(util::nStartLevel).arg(m.nStartLevel));
    if (util::cPlayerName != m.cName)
        return fail(QStringLiteral("player name"),
                    QStringLiteral("\"%1\", expected \"%2\"").arg(util::cPlayerName, m.cName));
    // Each option is held twice, in a variable and in the tick of its menu entry, and both must
    // follow the model; a change to only one of them fails here.
    if (w->nUserPre != m.bPre || w->mnuOptionsPre->isChecked() != m.bPre || w->nUserFlash != m.bFlash
        || w->mnuOptionsFlash->isChecked() != m.bFlash)
        return fail(QStringLiteral("options"),
                    QStringLiteral("preview %1 (ticked %2), flash %3 (ticked %4); expected %5, %6")
                        .arg(w->nUserPre)
                        .arg(w->mnuOptionsPre->isChecked())
                        .arg(w->nUserFlash)
                        .arg(w->mnuOptionsFlash->isChecked())
                        .arg(m.bPre)
                        .arg(m.bFlash));
    if (w->isNameEntryOpen() != m.bNameOpen)
        return fail(QStringLiteral("name window"),
                    QStringLiteral("open %1, expected %2").arg(w->isNameEntryOpen()).arg(m.bNameOpen));
    scores::frmScore* sw = w->scoreWindow();
    // Having no table window is right as long as the model expects none to be shown. The return is
    // needed either way, since the lines below use sw.
    if (!sw) {
        if (m.bTableShown)
            fail(QStringLiteral("table window"), QStringLiteral("no table window, expected one"));
        return;
    }
    if (sw->isVisible() != m.bTableShown)
        return fail(QStringLiteral("table window"),
                    QStringLiteral("visible %1, expected %2").arg(sw->isVisible()).arg(m.bTableShown));
    // The rows are compared even while the window exists but is hidden, so its labels must follow
    // the table when closed too.
    for (std::size_t k = 1; k <= 4; ++k) {
        const Entry& e = m.aTable[k];
        // Some builds leave a score of zero blank: there a stored "0" must appear as an empty
        // text, in the others as "0". A text that is not a number counts as 0 in valueOf() and so
        // is blank as well.
        const QString cScore = pBuild->bBlankZeroScores && valueOf(e.cScore) <= 0 ? QString() : e.cScore;
        if (sw->lblName[k]->text() != e.cName || sw->lblScore[k]->text() != cScore)
            return fail(QStringLiteral("table window"),
                        QStringLiteral("row %1 shows \"%2\" \"%3\", expected \"%4\" \"%5\"")
                            .arg(k)
                            .arg(sw->lblName[k]->text(), sw->lblScore[k]->text(), e.cName, cScore));
    }
}

void Session::Impl::checkState()
{
    const QString rs = fixture::runState(*w);
    static const QStringList kStates {"Welcome",       "Ready",  "Running",       "Paused",
                                      "Clearing rows", "Ending", "Ending (reset)"};
    if (!kStates.contains(rs))
        return fail(QStringLiteral("run state"),
                    QStringLiteral("%1: caption %2, tag \"%3\", Timer1 %4, TimeFlash %5, timeEnd %6")
                        .arg(rs, w->cmdStart->text(), w->cmdStart->Tag)
                        .arg(w->Timer1.isEnabled())
                        .arg(w->TimeFlash.isEnabled())
                        .arg(w->timeEnd.isEnabled()));
    // The curtain's state over a running game: START with gravity on.
    if (w->timeEnd.isEnabled() && w->Timer1.isEnabled() && w->cmdStart->text() == kStart)
        return fail(
            QStringLiteral("run state"),
            QStringLiteral("the curtain's reset over a running game: caption %1, Timer1 on, timeEnd on at tick %2")
                .arg(w->cmdStart->text())
                .arg(w->nEndTick));
    // A well waiting for START holds no piece of the game before: nothing
    // that game set going brings one in or starts the gravity.
    if ((rs == QLatin1String("Ready") || rs == QLatin1String("Ending (reset)")) && w->fallingSprite()
        && !w->fallingSprite()->isHidden())
        return fail(QStringLiteral("run state"),
                    QStringLiteral("%1 shows the falling piece %2 while the well waits for START").arg(rs, w->cMas));
    if (w->mnuFilePause->isEnabled() != (w->cmdStart->text() == kPause))
        return fail(QStringLiteral("run state"),
                    QStringLiteral("Pause is %1 with the caption %2")
                        .arg(w->mnuFilePause->isEnabled() ? "enabled" : "disabled", w->cmdStart->text()));
    if (m.bRemoval != w->TimeFlash.isEnabled())
        return fail(QStringLiteral("flash"), QStringLiteral("TimeFlash %1 while rows waiting for removal: %2")
                                                 .arg(w->TimeFlash.isEnabled())
                                                 .arg(m.bRemoval));
    if (w->nFlashTick < 0 || w->nFlashTick > 7
        || (!w->TimeFlash.isEnabled() && (w->nFlashTick != 0 || w->nFlashVis != 0)))
        return fail(QStringLiteral("flash"),
                    QStringLiteral("nFlashTick %1 nFlashVis %2").arg(w->nFlashTick).arg(w->nFlashVis));
    if (w->nEndTick < 0 || w->nEndTick > 40 || (!w->timeEnd.isEnabled() && w->nEndTick != 0))
        return fail(QStringLiteral("end curtain"),
                    QStringLiteral("nEndTick %1 with timeEnd %2").arg(w->nEndTick).arg(w->timeEnd.isEnabled()));
    if (w->aEndedScores != m.aEnded) {
        QStringList a, b;
        for (const std::int32_t n : w->aEndedScores)
            a << QString::number(n);
        for (const std::int32_t n : m.aEnded)
            b << QString::number(n);
        return fail(
            QStringLiteral("game over"),
            QStringLiteral("ended games' scores [%1], expected [%2]%3").arg(a.join(' '), b.join(' '), gridPicture()));
    }
}

} // namespace driver
