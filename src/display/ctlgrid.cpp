// SPDX-License-Identifier: MIT
// Board display. Operations repaint only the cells they change.
#include "display/ctlgrid.h"

#include "board/grid.h"
#include "board/piece.h"
#include "platform/accessibility.h"
#include "platform/cellpainter.h"
#include "platform/colours.h"
#include "platform/fonts.h"
#include "platform/twips.h"
#include "platform/widgets.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>

namespace display {

namespace {

// Builds one word of the game-over display as a child of the given parent, which therefore owns
// it. Position and size are in twips, 15 to the pixel, so each word gets a box of 169 by 57
// pixels.
QLabel* makeWord(const QString& cName, const QString& cText, int nLeft, int nTop, QWidget* parent)
{
    auto* l = new QLabel(cText, parent);
    l->setObjectName(cName);
    l->setFont(fonts::arialBlack(24));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setGeometry(twips::rect(nLeft, nTop, 2535, 855));
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    // An explicit hide keeps the word out of sight when the parent is shown; otherwise Qt would
    // show the child along with it. It appears only once gOver makes it visible.
    l->hide();
    return l;
}

// The panel in the window colour, with a plain one-pixel border. It must not
// claim to paint opaquely: inside the masked display the screen would then
// keep whatever the curtain left where the panel stands.
class OverPanel final : public QWidget {
public:
    explicit OverPanel(QWidget* parent)
        : QWidget(parent)
    {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Button));
        // The outline follows the fill, which covers the whole rectangle and would otherwise paint
        // over the border.
        platform::paintOutline(p, rect(), colours::kBlack);
    }
};

} // namespace

ctlGrid::ctlGrid(const QString& cName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(cName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(twips::size(kWidthTwips, kHeightTwips));
    tCells.forEach([](BoardCell& c) { c.cFill = colours::kLightGrey; });

    wFrame1 = new OverPanel(this);
    platform::setSeen(wFrame1, platform::Seen::Inside);
    wFrame1->setObjectName(QStringLiteral("Frame1"));
    wFrame1->setGeometry(twips::rect(585, 3345, 3000, 2325));
    auto* lLabel5 = new QLabel(QStringLiteral(" GAME OVER"), wFrame1);
    lLabel5->setObjectName(QStringLiteral("Label5"));
    lLabel5->setFont(fonts::arialBlack(26.25));
    lLabel5->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lLabel5->setWordWrap(true);
    lLabel5->setGeometry(twips::rect(270, 510, 2385, 1335));
    wFrame1->hide();

    lLabel2 = makeWord(QStringLiteral("Label2"), QStringLiteral("PLEASE"), 825, 7065, this);
    lLabel3 = makeWord(QStringLiteral("Label3"), QStringLiteral("TRY"), 1170, 7770, this);
    lLabel4 = makeWord(QStringLiteral("Label4"), QStringLiteral("AGAIN"), 1530, 8400, this);
    refreshMask();
}

QString ctlGrid::cellName(int nCol, int nRow)
{
    return QStringLiteral("x%1y%2").arg(nCol).arg(nRow);
}

QPoint ctlGrid::parseName(const QString& cName)
{
    // Leading zeros do not match, so "x01y1" names no cell, while "x11y1" matches here and is
    // turned away by the range test below.
    static const QRegularExpression re(QStringLiteral("^x([1-9][0-9]?)y([1-9][0-9]?)$"));
    const auto m = re.match(cName);
    if (!m.hasMatch())
        return {};
    const int c = m.captured(1).toInt();
    const int r = m.captured(2).toInt();
    if (c > kCols || r > kRows)
        return {};
    return {c, r};
}

QRect ctlGrid::cellRect(int nCol, int nRow)
{
    return decltype(tCells)::cellRect(nCol, nRow);
}

const BoardCell& ctlGrid::cell(int nCol, int nRow) const
{
    return tCells.at(nCol, nRow);
}

const BoardCell& ctlGrid::cell(const QString& cName) const
{
    // A name of no cell becomes (0, 0), which lies outside the table, so it meets the same assert
    // and spare cell as a bad position.
    const QPoint p = parseName(cName);
    return cell(p.x(), p.y());
}

void ctlGrid::setCell(int nCol, int nRow, const BoardCell& bc)
{
    tCells.at(nCol, nRow) = bc;
    update(cellRect(nCol, nRow));
    refreshMask();
}

// Rebuilds the mask from the current state, so it has to run after the cells or the panel change.
// A cell shown without it would stay clipped away by the old mask. The words count only together
// with the panel, whose state stands for all four widgets.
void ctlGrid::refreshMask()
{
    QRegion rShown = tCells.shownRegion(&ctlGrid::cellRect);
    if (isOverShown()) {
        rShown += wFrame1->geometry();
        rShown += lLabel2->geometry();
        rShown += lLabel3->geometry();
        rShown += lLabel4->geometry();
    }
    platform::maskTo(this, rShown);
}

// Takes its input from cXY and cColor, which vGrid sets beforehand. It leaves the mask alone, so
// that vGrid can refresh it once after the last cell instead of four times.
void ctlGrid::gCell()
{
    const QPoint p = parseName(cXY);
    BoardCell& c = tCells.at(p.x(), p.y());
    c.bShown = true;
    c.cFill = cColor;
    update(cellRect(p.x(), p.y()));
}

void ctlGrid::vGrid(std::int16_t nObj, std::int16_t nObjForm, std::int16_t nLR, std::int16_t nUD)
{
    cColor = colours::pieceFill(nObj);
    // A square (type 2) at nLR 0 and nUD 1 has its anchor in column 5, so this shows x5y1, x6y1,
    // x5y2 and x6y2 in turn.
    board::forEachCell(nObj, nObjForm, nLR, nUD, [&](int c, int r) {
        cXY = cellName(c, r);
        gCell();
    });
    refreshMask();
}

void ctlGrid::gComp(std::int16_t nMAS, std::int16_t L1, std::int16_t L2, std::int16_t L3, std::int16_t L4)
{
    // The rows close up by the board's own rule, over a copy of the list.
    board::RowList L {0, L1, L2, L3, L4};
    // With nMAS 2 and rows 3 and 5, the first pass moves rows from 3 up and lowers the list to 2
    // and 4. The old row 5 now stands at 4, which the second pass removes. The result is 3, the
    // lowest row changed.
    const int nLowest = board::closeGaps(nMAS, L, [&](int r) {
        for (int c = 1; c <= kCols; ++c)
            tCells.at(c, r) = tCells.at(c, r + 1);
    });
    if (nLowest != 0) {
        // Only rows nLowest to 19 can differ, so the repaint is limited to them; 0 means that
        // nothing moved and the mask still holds.
        update(cellRect(1, 19).united(cellRect(kCols, nLowest)));
        refreshMask();
    }
}

void ctlGrid::gClear()
{
    tCells.forEach([](BoardCell& c) { c.bShown = false; });
    update();
    refreshMask();
}

void ctlGrid::gOver(int lVis)
{
    const bool bShow = lVis != 0;
    wFrame1->setVisible(bShow);
    lLabel2->setVisible(bShow);
    lLabel3->setVisible(bShow);
    lLabel4->setVisible(bShow);
    // Comes after the four visibility changes, because the mask reads the panel's new state.
    refreshMask();
}

bool ctlGrid::isOverShown() const
{
    // isHidden reports the explicit hide or show made by gOver. isVisible would also be false
    // while the window itself is not yet on screen, and the panel would then be missing from the
    // mask.
    return !wFrame1->isHidden();
}

QLabel* ctlGrid::word(int n) const
{
    switch (n) {
    case 2: return lLabel2;
    case 3: return lLabel3;
    case 4: return lLabel4;
    default: return nullptr;
    }
}

void ctlGrid::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const qreal dRatio = p.device()->devicePixelRatioF();
    tCells.paintShown(p, event->region(), &ctlGrid::cellRect, [&](const QRect& rc, const BoardCell& bc) {
        platform::drawCell(p, rc, bc.cFill, colours::kBlack, dRatio);
    });
}

} // namespace display
