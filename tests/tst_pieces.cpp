// SPDX-License-Identifier: MIT
// The pieces seen four ways must agree: the cells the collision test reads,
// the cells a lock writes, the cells the board display shows and the squares
// the sprite shows where the window places it. Also the sprites' turning.
#include "gamefixture.h"

#include <QTest>
#include <set>

namespace {

using CellSet = std::set<std::pair<int, int>>;

// Formats a cell set for the failure messages, for example "(4,18) (5,18)". The set is ordered by
// column and then row, so two printed sets can be compared side by side.
QString show(const CellSet& s)
{
    QStringList a;
    for (const auto& [c, r] : s)
        a << QStringLiteral("(%1,%2)").arg(c).arg(r);
    return a.join(' ');
}

// Entry places of the falling sprites in twips, and the row counter then.
struct Entry {
    // A cell is 420 twips wide and high. nUD is the counter that belongs to nTop: each step below
    // it puts the sprite 420 twips further down.
    int nLeft, nTop, nUD;
};
// Indexed by piece type, 1 to 7; entry 0 is only a filler.
const Entry kEntry[8] = {{0, 0, 0},     {1680, -420, 17}, {2100, 420, 16}, {1680, 0, 16},
                         {1680, 0, 16}, {1680, 0, 16},    {1680, 420, 16}, {1680, 420, 16}};

} // namespace

// One sweep compares the four views at every position that fits sideways; the other tests turn
// single sprites and check their figure and their form counter. QTest pairs each test with the
// _data function of the same name.
class TestPieces : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { game::applyLook(); }
    void allViewsAgree();
    void turningCycles_data();
    void turningCycles();
    void turnFromACounterOutsideTheForms_data();
    void turnFromACounterOutsideTheForms();
    void formOneFromEveryForm();
    void squareNeverChanges();
    void mirroredLs();
    void newSpriteShowsFormOne();
};

// Puts each type, form, column offset and row straight into the window's fields, with no game
// played. The cells a lock writes are collected first and then serve as the reference for the
// other three views.
void TestPieces::allViewsAgree()
{
    fixture::Game g;
    game::Form1& w = *g;
    int nPositions = 0;
    for (int t = 1; t <= 7; ++t) {
        pieces::PieceSprite* s = w.aFalling[t];
        for (int f = 1; f <= board::formCount(t); ++f) {
            // The row b given to GridP and vGrid is nUD plus this offset of the form, so the
            // counter for a wanted row is b - nUDc.
            const int nUDc = board::formUDc(t, f);
            for (int lr = -5; lr <= 6; ++lr) {
                // ObjLeft and ObjRight are given only the column offset, so the type and form must
                // be in the fields before they are asked. A negative answer from either skips the
                // offset.
                w.nObj = static_cast<std::int16_t>(t);
                w.nObjForm = static_cast<std::int16_t>(f);
                if (w.ObjLeft(static_cast<std::int16_t>(lr)) < 0 || w.ObjRight(static_cast<std::int16_t>(lr)) < 0)
                    continue;
                for (int b = 1; b <= 20; ++b) {
                    ++nPositions;
                    const int nUD = b - nUDc;
                    w.nLR = static_cast<std::int16_t>(lr);
                    w.nUD = static_cast<std::int16_t>(nUD);
                    w.nUDc = static_cast<std::int16_t>(nUDc);

                    // What a lock writes.
                    w.nGrid.GridClear();
                    // GridSet takes no arguments and works from the fields set above, so they must
                    // all be in place by now.
                    w.GridSet();
                    CellSet written;
                    // Columns 0 and 11 and row 0 lie outside the playing field. They are scanned
                    // too, so that a square written there fails the range check below instead of
                    // going unseen.
                    for (int c = 0; c <= 11; ++c)
                        for (int r = 0; r <= 24; ++r)
                            if (w.nGrid.at(c, r) == 2)
                                written.insert({c, r});
                    QCOMPARE(written.size(), std::size_t(4));
                    for (const auto& [c, r] : written)
                        QVERIFY(c >= 1 && c <= 10 && r >= 1 && r <= 24);

                    // The collision test reads exactly those cells: each blocks
                    // alone, and a board full everywhere else lets the piece fit.
                    for (const auto& [c, r] : written) {
                        w.nGrid.GridClear();
                        w.nGrid.set(c, r, 2);
                        QVERIFY(!w.GridP(w.nLR, static_cast<std::int16_t>(b), w.nObjForm));
                    }
                    // Every cell of the field gets a value here, so the single blocking cell left
                    // by the loop above needs no clearing.
                    for (int c = 1; c <= 10; ++c)
                        for (int r = 1; r <= 24; ++r)
                            w.nGrid.set(c, r, written.count({c, r}) ? 0 : 2);
                    QVERIFY(w.GridP(w.nLR, static_cast<std::int16_t>(b), w.nObjForm));

                    // What the board display shows.
                    w.ctlGrid1->gClear();
                    w.ctlGrid1->vGrid(w.nObj, w.nObjForm, w.nLR, static_cast<std::int16_t>(b));
                    CellSet shown;
                    for (int c = 1; c <= 10; ++c)
                        for (int r = 1; r <= 24; ++r)
                            if (w.ctlGrid1->cell(c, r).bShown)
                                shown.insert({c, r});
                    QVERIFY2(shown == written, qPrintable(show(shown) + " vs " + show(written)));

                    // What the sprite shows, placed as the window places it: at
                    // its entry place, then moved by whole cells.
                    s->FormOne();
                    for (int k = 1; k < f; ++k)
                        s->ButA();
                    QCOMPARE(int(s->nForm), f);
                    const Entry& e = kEntry[t];
                    // A lower counter means a lower place. Type 1 enters at 17 with its top at
                    // -420; at counter 16 the top is -420 + 420 * (17 - 16) = 0, one cell further
                    // down.
                    s->move(twips::point(e.nLeft + 420 * lr, e.nTop + 420 * (e.nUD - nUD)));
                    CellSet drawn;
                    for (const QPoint& p : s->shownCells()) {
                        const QPoint at = s->pos() + p * 28;
                        // The division below would round a sprite that is off the column grid into
                        // a neighbouring column, so the remainder is checked first.
                        QCOMPARE(at.x() % 28, 0);
                        // Pixels run downwards and rows upwards. A square at y = 0 is in row 504 /
                        // 28 = 18, one at y = 476 in row 1, and one at y = -28 in row 19.
                        drawn.insert({at.x() / 28, (504 - at.y()) / 28});
                    }
                    QVERIFY2(drawn == written, qPrintable(QStringLiteral("type %1 form %2: ").arg(t).arg(f)
                                                          + show(drawn) + " vs " + show(written)));
                }
            }
        }
    }
    // Guards against a sweep that skips nearly everything and so passes without comparing much.
    QVERIFY(nPositions > 2000);
}

void TestPieces::turningCycles_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("forms");
    QTest::newRow("ctlLine") << 1 << 2;
    QTest::newRow("ctlT") << 3 << 4;
    QTest::newRow("ctl1") << 4 << 4;
    QTest::newRow("ctl7") << 5 << 4;
    QTest::newRow("ctlZ") << 6 << 2;
    QTest::newRow("ctlS") << 7 << 2;
}

// Turns a piece once through all its forms. As many different figures as forms must be seen, and
// the last turn must bring back both counter 1 and the first figure.
void TestPieces::turningCycles()
{
    QFETCH(int, type);
    QFETCH(int, forms);
    // Made without a parent, so the unique_ptr is the sprite's only owner.
    std::unique_ptr<pieces::PieceSprite> s(pieces::makeSprite(type, "s", nullptr));
    const auto start = s->shownCells();
    std::set<std::vector<std::pair<int, int>>> seen;
    for (int k = 1; k <= forms; ++k) {
        std::vector<std::pair<int, int>> cells;
        for (const QPoint& p : s->shownCells())
            cells.emplace_back(p.x(), p.y());
        // Sorted so that a figure counts as the same one whatever order its squares are listed in.
        std::sort(cells.begin(), cells.end());
        seen.insert(cells);
        QCOMPARE(cells.size(), std::size_t(4));
        s->ButA();
        QCOMPARE(int(s->nForm), k == forms ? 1 : k + 1);
    }
    QCOMPARE(int(seen.size()), forms);
    QCOMPARE(s->shownCells(), start);
}

void TestPieces::turnFromACounterOutsideTheForms_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("counter"); // written into nForm from outside
    QTest::addColumn<int>("after");   // nForm after ButA; the figure is then that form's, or unchanged
    QTest::newRow("ctlT at 5 stays") << 3 << 5 << 5;
    QTest::newRow("ctl7 at 0 stays") << 5 << 0 << 0;
    QTest::newRow("ctlZ at 3 goes back to form 1") << 6 << 3 << 1;
    QTest::newRow("ctlLine at 0 goes back to form 1") << 1 << 0 << 1;
    QTest::newRow("ctlBlock at 2 stays") << 2 << 2 << 2;
}

// The rows show two behaviours: the four-form pieces and the square keep both counter and figure,
// while the two-form pieces go back to form 1. With ctlZ the figure is form 2 and the counter is
// set to 3; ButA then gives counter 1 and the figure of form 1.
void TestPieces::turnFromACounterOutsideTheForms()
{
    QFETCH(int, type);
    QFETCH(int, counter);
    QFETCH(int, after);
    std::unique_ptr<pieces::PieceSprite> s(pieces::makeSprite(type, "s", nullptr));
    s->ButA(); // away from form 1 where the piece has a second form
    const auto before = s->shownCells();
    s->nForm = static_cast<std::int16_t>(counter);
    s->ButA();
    QCOMPARE(int(s->nForm), after);
    // An unchanged counter stands for an unchanged figure. The other branch compares with a new
    // sprite, which is in form 1, so it suits only rows whose "after" is 1.
    if (after == counter) {
        QCOMPARE(s->shownCells(), before);
    } else {
        std::unique_ptr<pieces::PieceSprite> one(pieces::makeSprite(type, "one", nullptr));
        QCOMPARE(s->shownCells(), one->shownCells());
    }
}

void TestPieces::formOneFromEveryForm()
{
    for (int t = 1; t <= 7; ++t) {
        std::unique_ptr<pieces::PieceSprite> s(pieces::makeSprite(t, "s", nullptr));
        const auto one = s->shownCells();
        for (int f = 1; f <= board::formCount(t); ++f) {
            s->FormOne();
            for (int k = 1; k < f; ++k)
                s->ButA();
            // FormOne must give the same figure and counter on a hidden sprite, and calling it a
            // second time must change nothing.
            s->hide();
            s->FormOne();
            QCOMPARE(s->nForm, std::int16_t(1));
            QCOMPARE(s->shownCells(), one);
            s->FormOne();
            QCOMPARE(s->shownCells(), one);
        }
    }
}

void TestPieces::squareNeverChanges()
{
    std::unique_ptr<pieces::PieceSprite> s(pieces::makeSprite(2, "s", nullptr));
    const auto cells = s->shownCells();
    QCOMPARE(cells.size(), std::size_t(4));
    s->ButA();
    s->ButA();
    s->FormOne();
    QCOMPARE(s->shownCells(), cells);
    QCOMPARE(s->nForm, std::int16_t(1));
}

void TestPieces::mirroredLs()
{
    // Forms 1 and 3 of ctl1 mirror those of ctl7 across the middle column;
    // form 2 of each mirrors form 4 of the other, as both turn clockwise.
    auto figure = [](int type, int form) {
        std::unique_ptr<pieces::PieceSprite> s(pieces::makeSprite(type, "s", nullptr));
        for (int k = 1; k < form; ++k)
            s->ButA();
        std::set<std::pair<int, int>> a;
        for (const QPoint& p : s->shownCells())
            a.insert({p.x(), p.y()});
        return a;
    };
    auto mirrored = [](std::set<std::pair<int, int>> a) {
        std::set<std::pair<int, int>> m;
        // The figures use columns 0 to 2, so 2 - c swaps the outer columns and keeps column 1.
        // Form 1 of ctl1, (0,1) (1,1) (2,1) (2,2), becomes (2,1) (1,1) (0,1) (0,2).
        for (auto [c, r] : a)
            m.insert({2 - c, r});
        return m;
    };
    QCOMPARE(mirrored(figure(4, 1)), figure(5, 1));
    QCOMPARE(mirrored(figure(4, 3)), figure(5, 3));
    QCOMPARE(mirrored(figure(4, 2)), figure(5, 4));
    QCOMPARE(mirrored(figure(5, 2)), figure(4, 4));
    // Form 1 of ctl1 is .../XXX/..X.
    QCOMPARE(figure(4, 1), (std::set<std::pair<int, int>> {{0, 1}, {1, 1}, {2, 1}, {2, 2}}));
}

void TestPieces::newSpriteShowsFormOne()
{
    fixture::Game g;
    for (int t = 1; t <= 7; ++t) {
        QCOMPARE(g->aFalling[t]->nForm, std::int16_t(1));
        // The falling and the preview sprite of a type share the control name and differ in the
        // suffix, "1" or "X".
        QCOMPARE(g->aFalling[t]->objectName(), QString::fromLatin1(pieces::controlName(t)) + "1");
        QCOMPARE(g->aPreview[t]->objectName(), QString::fromLatin1(pieces::controlName(t)) + "X");
    }
    QVERIFY(g->aFalling[1]->isSquareShown(2) && !g->aFalling[1]->isSquareShown(1));
}

QTEST_MAIN(TestPieces)
#include "tst_pieces.moc"
