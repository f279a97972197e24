// SPDX-License-Identifier: MIT
// Overlay display. Operations repaint only the rows they change.
#include "display/ctlgrid2.h"

#include "display/ctlgrid.h"
#include "platform/cellpainter.h"
#include "platform/colours.h"
#include "platform/fonts.h"
#include "platform/twips.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

namespace display {

ctlGrid2::ctlGrid2(const QString& cName, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(cName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(twips::size(kWidthTwips, kHeightTwips));
    tCells.forEach([](OverlayCell& c) {
        c.cFill = colours::kSilver;
        c.cOutline = colours::kSilver;
    });
    lLabel1 = new QLabel(QStringLiteral("   HIT    START TO CONTINUE GAME "), this);
    lLabel1->setObjectName(QStringLiteral("Label1"));
    lLabel1->setFont(fonts::arialBlack(24));
    lLabel1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lLabel1->setWordWrap(true);
    lLabel1->setGeometry(twips::rect(345, 2520, 3780, 2955));
    lLabel1->hide();
    refreshMask();
}

void ctlGrid2::refreshMask()
{
    QRegion rShown = tCells.shownRegion(&ctlGrid2::cellRect);
    // The label joins the mask only while it is not explicitly hidden, so its rectangle leaves no
    // opaque patch between pauses.
    if (!lLabel1->isHidden())
        rShown += lLabel1->geometry();
    platform::maskTo(this, rShown);
}

QRect ctlGrid2::cellRect(int nCol, int nRow)
{
    return decltype(tCells)::cellRect(nCol, nRow);
}

const OverlayCell& ctlGrid2::cell(int nCol, int nRow) const
{
    return tCells.at(nCol, nRow);
}

const OverlayCell& ctlGrid2::cell(const QString& cName) const
{
    // The name is checked against the 10 by 24 cells of ctlGrid, not against this class's own
    // kRows; a name of no cell arrives here as (0, 0).
    const QPoint p = ctlGrid::parseName(cName);
    return cell(p.x(), p.y());
}

// Gives a whole row one state and one pair of colours. Colours are stored even when the row is
// being hidden, so they are what gPause brings back if it shows the row later.
void ctlGrid2::setRow(int ncY, bool bShown, const QColor& cFill, const QColor& cOutline)
{
    for (int c = 1; c <= kCols; ++c) {
        OverlayCell& oc = tCells.at(c, ncY);
        oc.bShown = bShown;
        oc.cFill = cFill;
        oc.cOutline = cOutline;
    }
    // A row number outside the display has no area to repaint and cannot alter the mask, so both
    // steps are passed over.
    if (ncY >= 1 && ncY <= kRows) {
        update(cellRect(1, ncY).united(cellRect(kCols, ncY)));
        refreshMask();
    }
}

// Here 0 shows the row in plain silver and 1 hides it; other values change nothing. The codes
// differ from those of gLine, where 1 shows and 2 hides, so the two cannot be swapped.
void ctlGrid2::gFlash(int nVis, int ncY)
{
    if (nVis == 0)
        setRow(ncY, true, colours::kSilver, colours::kSilver);
    else if (nVis == 1)
        setRow(ncY, false, colours::kSilver, colours::kSilver);
}

void ctlGrid2::gLine(int nVis, std::int16_t ncY)
{
    if (nVis == 1)
        setRow(ncY, true, colours::kLightGrey, colours::kBlack);
    else if (nVis == 2)
        setRow(ncY, false, colours::kSilver, colours::kSilver);
}

void ctlGrid2::gPause(bool lVis)
{
    lLabel1->setVisible(lVis);
    // Every cell follows the flag, so ending a pause also hides rows that gFlash or gLine had
    // shown before it. Colours are untouched: a row last set by gLine with 1 reappears light grey
    // with black outlines, not silver.
    tCells.forEach([lVis](OverlayCell& c) { c.bShown = lVis; });
    update();
    refreshMask();
}

void ctlGrid2::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const qreal dRatio = p.device()->devicePixelRatioF();
    tCells.paintShown(p, event->region(), &ctlGrid2::cellRect, [&](const QRect& rc, const OverlayCell& oc) {
        platform::drawCell(p, rc, oc.cFill, oc.cOutline, dRatio);
    });
}

} // namespace display
