// SPDX-License-Identifier: MIT
// Sprite tables and painting. Each table lists the squares by local cell and
// the squares of each form, in the piece table's order of forms, whose turn
// rule the sprites follow; a square that every form shows is never hidden.
#include "pieces/piecesprite.h"

#include "board/catalogue.h"
#include "board/measures.h"
#include "platform/cellpainter.h"
#include "platform/colours.h"
#include "platform/twips.h"
#include "platform/widgets.h"

#include <QPaintEvent>
#include <QPainter>

namespace pieces {

namespace {

constexpr int kCell = twips::px(board::kCellTwips); // a square's side in pixels

// clang-format off
constexpr SpriteDesign kLine {"ctlLine", 1, 1935, 1875,
    7, {{{1, 1, 1}, {2, 1, 2}, {3, 1, 0}, {4, 2, 2}, {5, 3, 2}, {6, 0, 2}, {7, 1, 3}}},
    {{{2, 4, 5, 6}, {1, 2, 3, 7}}}};
constexpr SpriteDesign kBlock {"ctlBlock", 2, 960, 1050,
    4, {{{1, 1, 1}, {3, 1, 0}, {4, 0, 1}, {5, 0, 0}}},
    {{{1, 3, 4, 5}}}};
constexpr SpriteDesign kT {"ctlT", 3, 1350, 1365,
    5, {{{1, 0, 1}, {2, 1, 2}, {3, 2, 1}, {5, 1, 1}, {6, 1, 0}}},
    {{{1, 2, 3, 5}, {1, 2, 5, 6}, {1, 3, 5, 6}, {2, 3, 5, 6}}}};
constexpr SpriteDesign k1 {"ctl1", 4, 1500, 1485,
    9, {{{1, 0, 1}, {2, 1, 2}, {3, 2, 1}, {4, 2, 2}, {5, 1, 1}, {6, 1, 0}, {7, 0, 2}, {8, 2, 0}, {9, 0, 0}}},
    {{{1, 3, 4, 5}, {2, 5, 6, 7}, {1, 3, 5, 9}, {2, 5, 6, 8}}}};
constexpr SpriteDesign k7 {"ctl7", 5, 1455, 1395,
    9, {{{1, 2, 1}, {2, 1, 2}, {3, 0, 1}, {4, 0, 2}, {5, 1, 1}, {6, 1, 0}, {7, 2, 2}, {8, 0, 0}, {9, 2, 0}}},
    {{{1, 3, 4, 5}, {2, 5, 6, 8}, {1, 3, 5, 9}, {2, 5, 6, 7}}}};
constexpr SpriteDesign kZ {"ctlZ", 6, 1500, 1530,
    6, {{{1, 0, 1}, {2, 0, 0}, {3, 2, 1}, {4, 1, 0}, {5, 1, 1}, {6, 0, 2}}},
    {{{2, 3, 4, 5}, {1, 4, 5, 6}}}};
constexpr SpriteDesign kS {"ctlS", 7, 1530, 1635,
    6, {{{1, 0, 1}, {2, 1, 0}, {3, 1, 2}, {4, 2, 0}, {5, 1, 1}, {6, 0, 0}}},
    {{{1, 2, 4, 5}, {1, 3, 5, 6}}}};
// clang-format on

constexpr std::array<const SpriteDesign*, 7> kDesigns {&kLine, &kBlock, &kT, &k1, &k7, &kZ, &kS};

} // namespace

PieceSprite::PieceSprite(const SpriteDesign& design, const QString& cName, QWidget* parent)
    : QWidget(parent)
    , tDesign(design)
{
    setObjectName(cName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(twips::size(design.nWidth, design.nHeight));
    showForm(1);
}

QColor PieceSprite::fillColour() const
{
    return colours::pieceFill(tDesign.nType);
}

void PieceSprite::showForm(int nFormToShow)
{
    const auto& aForm = tDesign.aForms[static_cast<std::size_t>(nFormToShow - 1)];
    std::array<bool, 10> bNew {};
    for (std::int8_t n : aForm)
        bNew[static_cast<std::size_t>(n)] = true;
    if (bNew != bShown) {
        bShown = bNew;
        const QRect rBefore = rShownBounds;
        // The sprite has no mask: it paints only its squares, and a repaint
        // that meets it is one rectangle it can copy its cells into at once,
        // where a mask would make it several to clip to one by one.
        aShownRects.clear();
        rShownBounds = QRect();
        for (const QPoint& c : shownCells()) {
            aShownRects.emplace_back(c * kCell, QSize(kCell, kCell));
            rShownBounds |= aShownRects.back();
        }
        // The turn is repainted where the sprite stands now, in its host's
        // coordinates. A repaint asked of the sprite itself would travel with
        // it when the piece moves before the frame is painted, and the old
        // form's squares would stay on screen at the place the piece left.
        QWidget* host = parentWidget();
        if (host && isVisible())
            host->update(rBefore.united(rShownBounds).translated(pos()));
        else
            update();
    }
}

void PieceSprite::ButA()
{
    // The next form is the board's: the sprite turns as the piece does. A
    // four-form sprite whose counter names no form stays as it is; a two-form
    // one goes back to form 1, which the rule gives for any other value.
    const int nForms = board::formCount(tDesign.nType);
    if (nForms < 2 || (nForms == 4 && !board::pieceForm(tDesign.nType, nForm)))
        return;
    const int nNext = board::nextForm(tDesign.nType, nForm);
    showForm(nNext);
    nForm = static_cast<std::int16_t>(nNext);
}

void PieceSprite::FormOne()
{
    if (board::formCount(tDesign.nType) < 2)
        return;
    showForm(1);
    nForm = 1;
}

std::vector<QPoint> PieceSprite::shownCells() const
{
    std::vector<QPoint> a;
    for (int i = 0; i < tDesign.nSquares; ++i) {
        const Square& s = tDesign.aSquares[static_cast<std::size_t>(i)];
        if (bShown[static_cast<std::size_t>(s.nShape)])
            a.emplace_back(s.nCol, s.nRow);
    }
    return a;
}

void PieceSprite::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QColor cFill = fillColour();
    const qreal dRatio = p.device()->devicePixelRatioF();
    platform::paintEachRect(p, event->region(), [&](const QRect& r) {
        for (const QRect& rc : aShownRects)
            if (r.intersects(rc))
                platform::drawCell(p, rc, cFill, colours::kBlack, dRatio);
    });
}

ctlLine::ctlLine(const QString& cName, QWidget* parent)
    : PieceSprite(kLine, cName, parent)
{}
ctlBlock::ctlBlock(const QString& cName, QWidget* parent)
    : PieceSprite(kBlock, cName, parent)
{}
ctlT::ctlT(const QString& cName, QWidget* parent)
    : PieceSprite(kT, cName, parent)
{}
ctl1::ctl1(const QString& cName, QWidget* parent)
    : PieceSprite(k1, cName, parent)
{}
ctl7::ctl7(const QString& cName, QWidget* parent)
    : PieceSprite(k7, cName, parent)
{}
ctlZ::ctlZ(const QString& cName, QWidget* parent)
    : PieceSprite(kZ, cName, parent)
{}
ctlS::ctlS(const QString& cName, QWidget* parent)
    : PieceSprite(kS, cName, parent)
{}

PieceSprite* makeSprite(int nType, const QString& cName, QWidget* parent)
{
    switch (nType) {
    case 1: return new ctlLine(cName, parent);
    case 2: return new ctlBlock(cName, parent);
    case 3: return new ctlT(cName, parent);
    case 4: return new ctl1(cName, parent);
    case 5: return new ctl7(cName, parent);
    case 6: return new ctlZ(cName, parent);
    case 7: return new ctlS(cName, parent);
    default: return nullptr;
    }
}

const char* controlName(int nType)
{
    if (nType < 1 || nType > 7)
        return "";
    return kDesigns[static_cast<std::size_t>(nType - 1)]->cControl;
}

} // namespace pieces
