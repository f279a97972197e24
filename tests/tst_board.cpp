// SPDX-License-Identifier: MIT
// The well's rules without a window: the grid, the piece table, collision,
// margins and locking.
#include "board/grid.h"
#include "board/piece.h"
#include "boardfixture.h"
#include "pieceforms.h"

#include <QTest>
#include <set>

using fixture::gridOf;
using fixture::rowsOf;

namespace {

// Rows of a picture written with spaces between them, top row first.
QStringList well(const char* cRows)
{
    // Splits at each single space, so where a picture runs over several adjacent literals, each
    // literal but the last must end in a space. Without it two rows would join into one of twenty
    // characters, and a doubled space would add an empty row.
    return QString::fromLatin1(cRows).split(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the private slots in the order of declaration and calls a slot ending in _data
// first, to fill the table for the test of the same name. Each test builds its own Grid, so no
// test depends on what an earlier one left.
class TestBoard : public QObject {
    Q_OBJECT
private slots:
    void newGridIsFree();
    void clearLeavesMarginsAlone();
    void fullRow_data();
    void fullRow();
    void drop_data();
    void drop();
    void dropLowersTheListInPlace();
    void tableIsConsistent();
    void fitsOnEmptyBoardEverywhere();
    void singleCellBlocksExactlyWhereCovered();
    void gridPReadsTheCells_data();
    void gridPReadsTheCells();
    void margins_data();
    void margins();
    void place_data();
    void place();
};

void TestBoard::newGridIsFree()
{
    board::Grid g;
    // The ranges take in the margins around the ten play columns and twenty play rows: columns 0
    // and 11, row 0 and rows 21 to 24.
    for (int c = 0; c <= 11; ++c)
        for (int r = 0; r <= 24; ++r)
            QCOMPARE(g.at(c, r), board::kFree);
}

void TestBoard::clearLeavesMarginsAlone()
{
    board::Grid g;
    // Settling everything first, margins included, is what lets the checks below tell a cell the
    // clear wrote from one it left alone.
    for (int c = 0; c <= 11; ++c)
        for (int r = 0; r <= 24; ++r)
            g.set(c, r, board::kSettled);
    g.GridClear();
    // Starts at 1 but runs on to column 11 and row 24, so the right margin and the rows above the
    // play area do have to come back free.
    for (int c = 1; c <= 11; ++c)
        for (int r = 1; r <= 24; ++r)
            QCOMPARE(g.at(c, r), board::kFree);
    // Row 0 and column 0 are never written by the clear.
    QCOMPARE(g.at(0, 5), board::kSettled);
    QCOMPARE(g.at(5, 0), board::kSettled);
}

void TestBoard::fullRow_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("extraColumn"); // a settled cell put outside the play columns, or -1
    QTest::addColumn<bool>("full");
    QTest::newRow("ten settled cells") << "##########" << -1 << true;
    QTest::newRow("nine settled, one free") << "####.#####" << -1 << false;
    // Columns 0 to 11 hold ten settled cells here, as many as a full row has. A count that took in
    // the margins would call the row full; column 10 is still free, so it is not.
    QTest::newRow("nine and column 11 settled") << "#########." << 11 << false;
    // The same trap on the left: column 1 is free and column 0 makes up the ten.
    QTest::newRow("nine and column 0 settled") << ".#########" << 0 << false;
}

void TestBoard::fullRow()
{
    QFETCH(QString, row);
    QFETCH(int, extraColumn);
    QFETCH(bool, full);
    // A picture of one row becomes row 1, the row asked about below, and its first character is
    // column 1.
    board::Grid g = gridOf({row});
    if (extraColumn >= 0)
        g.set(extraColumn, 1, board::kSettled);
    QCOMPARE(g.rowFull(1), full);
}

void TestBoard::drop_data()
{
    QTest::addColumn<QStringList>("before"); // rows 20 down to 1
    QTest::addColumn<QList<int>>("full");
    QTest::addColumn<QStringList>("after");

    // Row r of the well before: rows 1-10 settled in column r alone, rows
    // 11-19 in columns r - 10 and r - 9, row 20 free; so each row shows
    // where it has gone. Every picture is rows 20 down to 1, five to a line.
    const QStringList before = well(".......... ........## .......##. ......##.. .....##... "
                                    "....##.... ...##..... ..##...... .##....... ##........ "
                                    ".........# ........#. .......#.. ......#... .....#.... "
                                    "....#..... ...#...... ..#....... .#........ #.........");
    // Old row 1 goes and old row 2, settled in column 2, ends as row 1. Old row 19 ends as row 18,
    // which leaves rows 19 and 20 free: one free row was there before and one comes in at the top.
    QTest::newRow("row 1: rows 2-20 drop by one") << before << QList<int> {1}
                                                  << well(".......... .......... ........## .......##. ......##.. "
                                                          ".....##... ....##.... ...##..... ..##...... .##....... "
                                                          "##........ .........# ........#. .......#.. ......#... "
                                                          ".....#.... ....#..... ...#...... ..#....... .#........");
    QTest::newRow("rows 1-4: the old row 5 ends as row 1")
        << before << QList<int> {1, 2, 3, 4}
        << well(".......... .......... .......... .......... .......... "
                "........## .......##. ......##.. .....##... ....##.... "
                "...##..... ..##...... .##....... ##........ .........# "
                "........#. .......#.. ......#... .....#.... ....#.....");
    // The gap between the full rows matters: row 1 stays, rows 3 and 4 fall by one to rows 2 and
    // 3, and rows 6 and up fall by two, so the old row 6 ends as row 4.
    QTest::newRow("rows 2 and 5 apart") << before << QList<int> {2, 5}
                                        << well(".......... .......... .......... ........## .......##. "
                                                "......##.. .....##... ....##.... ...##..... ..##...... "
                                                ".##....... ##........ .........# ........#. .......#.. "
                                                "......#... .....#.... ...#...... ..#....... #.........");
    // Rows 4 and 6 to 18 stop at different depths, 4 to 3 and 18 to 16. Row 19 goes without
    // leaving a trace, and the free row 20 comes down to row 17, so the top four rows end free.
    QTest::newRow("rows 3, 5 and 19") << before << QList<int> {3, 5, 19}
                                      << well(".......... .......... .......... .......... .......##. "
                                              "......##.. .....##... ....##.... ...##..... ..##...... "
                                              ".##....... ##........ .........# ........#. .......#.. "
                                              "......#... .....#.... ...#...... .#........ #.........");
}

void TestBoard::drop()
{
    QFETCH(QStringList, before);
    QFETCH(QList<int>, full);
    QFETCH(QStringList, after);
    board::Grid g = gridOf(before);
    // The braces set every entry to zero. The row numbers start at entry 1, so entry 0 and those
    // past the last full row stay 0.
    board::RowList list {};
    for (int k = 0; k < full.size(); ++k) {
        list[static_cast<std::size_t>(k + 1)] = static_cast<std::int16_t>(full[k]);
        // The rows are emptied before the drop, as two separate steps. None of them has ten
        // settled cells in these pictures; the list alone tells GridDrop which rows to take out.
        g.clearRow(full[k]);
    }
    g.GridDrop(static_cast<int>(full.size()), list);
    QCOMPARE(rowsOf(g, 20), after);
    // The picture above ends at row 20. This looks at the rows over it too, which must not have
    // gained a full row or a cell in column 1 from the shifting.
    for (int r = 20; r <= 24; ++r)
        QVERIFY(!g.rowFull(r) && g.at(1, r) == board::kFree);
}

void TestBoard::dropLowersTheListInPlace()
{
    // Full rows 2 and 5: row 2 goes first, and the list then names the old
    // row 5 as row 4. The list ends lowered by one per pass.
    board::Grid g = gridOf({
        "#.........",
        "##########",
        "..#.......",
        ".#........",
        "##########",
        "...#......",
    });
    // Pass one takes out row 2 and lowers the entries from 2, 5 to 1, 4. Pass two takes out row 4,
    // which is the old row 5, and lowers them to 0, 3. Without the lowering the second pass would
    // take out the old row 6 instead.
    board::RowList list {0, 2, 5, 0, 0};
    g.clearRow(2);
    g.clearRow(5);
    g.GridDrop(2, list);
    QCOMPARE(list[1], std::int16_t(0));
    QCOMPARE(list[2], std::int16_t(3));
    // The old row 6 falls by two to row 4, rows 4 and 3 fall by one, and row 1 stays where it is.
    const QStringList after {
        "..........", "..........", "#.........", "..#.......", ".#........", "...#......",
    };
    QCOMPARE(rowsOf(g, 6), after);
}

void TestBoard::tableIsConsistent()
{
    // Every form covers the cells of its picture, and has the properties
    // that follow: lowest row offset 0, offsets in range, four distinct
    // cells, and margins that follow from the cells.
    const std::array<int, 8> forms {0, 2, 1, 4, 4, 4, 2, 2};
    for (int t = 1; t <= 7; ++t) {
        QCOMPARE(board::formCount(t), forms[static_cast<std::size_t>(t)]);
        for (int f = 1; f <= board::formCount(t); ++f) {
            const board::PieceForm* pf = board::pieceForm(t, f);
            QVERIFY(pf);
            // Start values outside the range of offsets that is allowed below, so that the first
            // cell replaces all three.
            int minRow = 9, minCol = 9, maxCol = -9;
            std::set<std::pair<int, int>> cells;
            for (const auto& o : pf->aCells) {
                minRow = std::min<int>(minRow, o.nRow);
                minCol = std::min<int>(minCol, o.nCol);
                maxCol = std::max<int>(maxCol, o.nCol);
                QVERIFY(o.nRow >= 0 && o.nRow <= 3 && o.nCol >= -1 && o.nCol <= 2);
                // A set drops duplicates, so a size of four below proves the cells distinct. The
                // pair is column first, then row, the order the cells of the picture have to use
                // as well.
                cells.insert({o.nCol, o.nRow});
            }
            QCOMPARE(cells.size(), std::size_t(4));
            // The pictures are indexed by type as it stands but by form less one, since forms
            // count from 1.
            const fixture::FormCells& want = fixture::kPieceForms[static_cast<std::size_t>(t)]
                                                                 [static_cast<std::size_t>(f - 1)];
            // Compared as sets, the cells may stand in the piece table in another order than in
            // the picture.
            const std::set<std::pair<int, int>> wantCells(want.begin(), want.end());
            QVERIFY2(cells == wantCells,
                     qPrintable(QStringLiteral("type %1 form %2 covers other cells than its picture").arg(t).arg(f)));
            QCOMPARE(minRow, 0);
            // At offset 0 a piece is anchored in column 5, so its leftmost cell is in column 5 +
            // minCol with 4 + minCol columns free before it. For the flat straight minCol is -1,
            // which gives 3.
            QCOMPARE(int(pf->nL), 4 + minCol);
            // The rightmost cell is in column 5 + maxCol, and 10 - (5 + maxCol) columns are left
            // after it. For the flat straight maxCol is 2, which gives 3 again.
            QCOMPARE(int(pf->nR), 5 - maxCol);
        }
        // A form one past the last, or form 0, has to answer null rather than the entry of a
        // neighbouring form or type.
        QVERIFY(!board::pieceForm(t, board::formCount(t) + 1));
        QVERIFY(!board::pieceForm(t, 0));
    }
    QVERIFY(!board::pieceForm(0, 1));
    QVERIFY(!board::pieceForm(8, 1));
    // Turning: the square stays, two-form pieces toggle, four-form pieces count round.
    QCOMPARE(board::nextForm(2, 1), 1);
    QCOMPARE(board::nextForm(1, 1), 2);
    QCOMPARE(board::nextForm(1, 2), 1);
    QCOMPARE(board::nextForm(3, 4), 1);
    QCOMPARE(board::nextForm(5, 2), 3);
    // The row corrections: -1 for the upright straight, Z and S, +1 for form 3 of T and the Ls.
    for (int t = 1; t <= 7; ++t)
        for (int f = 1; f <= board::formCount(t); ++f) {
            // Form 2 is upright for these three types. The T and the Ls also have a form 2, which
            // gets no correction, so the type has to be tested along with the form.
            const int expected = (f == 2 && (t == 1 || t == 6 || t == 7)) ? -1 : (f == 3 && t >= 3 && t <= 5) ? 1 : 0;
            QCOMPARE(board::formUDc(t, f), expected);
        }
}

void TestBoard::fitsOnEmptyBoardEverywhere()
{
    board::Grid g;
    // Type 0 stands for no piece yet. The max gives it one round even if it has no forms, and
    // where pieceCells yields no cells, inside stays true and the piece must fit.
    for (int t = 0; t <= 7; ++t)
        for (int f = 1; f <= std::max(1, board::formCount(t)); ++f)
            for (int n = -5; n <= 5; ++n)
                for (int r = 1; r <= 21; ++r) {
                    // Places that reach past columns 0 to 11 or above row 24 are skipped, not
                    // expected to fail. No lower limit is needed, as the anchor row is at least 1
                    // and row offsets are not negative.
                    bool inside = true;
                    for (const auto& [c, rr] : fixture::pieceCells(t, f, n, r))
                        inside = inside && c >= 0 && c <= 11 && rr <= 24;
                    if (inside)
                        QVERIFY(board::fits(g, t, f, n, r));
                }
}

void TestBoard::singleCellBlocksExactlyWhereCovered()
{
    board::Grid g;
    g.set(5, 3, board::kSettled);
    board::Grid odd; // a value other than 2 never blocks
    odd.set(5, 3, 1);
    // Anchor rows 1 to 3 can bring a cell onto row 3; from rows 4 to 6 no cell can, because the
    // lowest row offset is 0, and there the settled cell must not block.
    for (int t = 1; t <= 7; ++t)
        for (int f = 1; f <= board::formCount(t); ++f)
            for (int n = -4; n <= 5; ++n)
                for (int r = 1; r <= 6; ++r) {
                    bool covers = false;
                    bool inside = true;
                    for (const auto& [c, rr] : fixture::pieceCells(t, f, n, r)) {
                        // The flat straight at offset 0 and row 3 covers columns 4 to 7 and is
                        // blocked; at offset 2 it covers 6 to 9 and fits.
                        covers = covers || (c == 5 && rr == 3);
                        inside = inside && c >= 0 && c <= 11;
                    }
                    if (!inside)
                        continue;
                    QCOMPARE(board::fits(g, t, f, n, r), !covers);
                    QVERIFY(board::fits(odd, t, f, n, r));
                }
}

void TestBoard::gridPReadsTheCells_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<QPoint>>("cells");
    // The anchor column is 5 plus the offset, and this form reaches from one column before it to
    // two after it: 4 to 7 in row 17.
    QTest::newRow("flat straight at entry") << 1 << 1 << 0 << 17 << QList<QPoint> {{4, 17}, {5, 17}, {6, 17}, {7, 17}};
    QTest::newRow("T in form 3") << 3 << 3 << 0 << 17 << QList<QPoint> {{4, 17}, {5, 17}, {6, 17}, {5, 18}};
    QTest::newRow("square at the left wall") << 2 << 1 << -4 << 1 << QList<QPoint> {{1, 1}, {2, 1}, {1, 2}, {2, 2}};
}

void TestBoard::gridPReadsTheCells()
{
    QFETCH(int, type);
    QFETCH(int, form);
    QFETCH(int, offset);
    QFETCH(int, row);
    QFETCH(QList<QPoint>, cells);
    // Blocking each listed cell alone must block the piece; any other cell must not.
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 20; ++r) {
            // A new grid for each of the 200 cells, so that exactly one is settled when the piece
            // is tried.
            board::Grid g;
            g.set(c, r, board::kSettled);
            QCOMPARE(board::fits(g, type, form, offset, row), !cells.contains(QPoint(c, r)));
        }
}

void TestBoard::margins_data()
{
    // The offset adds to the left margin of the form and comes off its right margin. A negative
    // result counts the columns by which the piece is through the wall: 3 + 5 = 8 and 3 - 5 = -2
    // for the flat straight at offset 5.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("right");
    QTest::newRow("flat straight at 0") << 1 << 1 << 0 << 3 << 3;
    QTest::newRow("flat straight touching the left wall") << 1 << 1 << -3 << 0 << 6;
    QTest::newRow("flat straight through the left wall") << 1 << 1 << -4 << -1 << 7;
    QTest::newRow("upright straight in column 10") << 1 << 2 << 5 << 9 << 0;
    QTest::newRow("flat straight at offset 5") << 1 << 1 << 5 << 8 << -2;
    QTest::newRow("square at 0") << 2 << 1 << 0 << 4 << 4;
    QTest::newRow("square in columns 1 and 2") << 2 << 1 << -4 << 0 << 8;
    QTest::newRow("square in columns 9 and 10") << 2 << 1 << 4 << 8 << 0;
    // With no form to take margins from, both start at 0 and the offset alone is left: 3 and -3.
    QTest::newRow("no piece yet") << 0 << 0 << 3 << 3 << -3;
}

void TestBoard::margins()
{
    QFETCH(int, type);
    QFETCH(int, form);
    QFETCH(int, offset);
    QFETCH(int, left);
    QFETCH(int, right);
    QCOMPARE(board::leftMargin(type, form, offset), left);
    QCOMPARE(board::rightMargin(type, form, offset), right);
}

void TestBoard::place_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("form");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("row");          // anchor row, nUD + nUDc
    QTest::addColumn<QStringList>("rows"); // rows 4 down to 1 afterwards
    QTest::newRow("upright straight in column 10 on the floor")
        << 1 << 2 << 5 << 1 << QStringList {".........#", ".........#", ".........#", ".........#"};
    QTest::newRow("T in form 3 on the floor")
        << 3 << 3 << 0 << 1 << QStringList {"..........", "..........", "....#.....", "...###...."};
    // The anchor is column 5 - 3 = 2, row 2, and that cell itself stays free. The form covers
    // column 1 in rows 2 and 3 and column 2 in rows 3 and 4.
    QTest::newRow("Z in form 2 at the left wall")
        << 6 << 2 << -3 << 2 << QStringList {".#........", "##........", "#.........", ".........."};
    // Type 2 has one form, so form 2 has no entry in the table; place has to leave the grid alone.
    QTest::newRow("a pair without cells writes nothing")
        << 2 << 2 << 0 << 1 << QStringList {"..........", "..........", "..........", ".........."};
}

void TestBoard::place()
{
    QFETCH(int, type);
    QFETCH(int, form);
    QFETCH(int, offset);
    QFETCH(int, row);
    QFETCH(QStringList, rows);
    board::Grid g;
    board::place(g, type, form, offset, row);
    QCOMPARE(rowsOf(g, 4), rows);
    // The picture shows four rows, and the count must agree with its marks: four for a piece, none
    // for the pair without cells.
    QCOMPARE(g.settledCount(), rows.join(QString()).count(QLatin1Char('#')));
}

// No application object is created, as nothing here needs an event loop or a display.
QTEST_APPLESS_MAIN(TestBoard)
#include "tst_board.moc"
