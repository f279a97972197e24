// SPDX-License-Identifier: MIT
// The frame check's pictures. Places are pixels of the client area: board
// cell (c, r) has its top-left corner at (28 c, 504 - 28 r), rows 1 to 18 are
// seen, and a cell is a 28-pixel square with a one-pixel outline inside it.
#include "framecheck.h"

#include "display/ctlgrid.h"
#include "display/ctlgrid2.h"
#include "game/form1.h"
#include "gamefixture.h"
#include "pieceforms.h"
#include "pieces/piecesprite.h"
#include "platform/widgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QWindow>
#include <array>
#include <set>

namespace frames {

namespace {

using fixture::kBlack;
using fixture::kCell;
using fixture::kLight;
using fixture::kSilver;
using fixture::pieceColour;

// The well's seen part: columns 1 to 10, rows 18 down to 1.
const QRect kWell(kCell, 0, 10 * kCell, 18 * kCell);

QRect boardCell(int nCol, int nRow)
{
    return {kCell * nCol, 504 - kCell * nRow, kCell, kCell};
}

void drawCell(QPainter& p, const QRect& r, const QColor& cFill, const QColor& cLine)
{
    p.fillRect(r, cLine);
    p.fillRect(r.adjusted(1, 1, -1, -1), cFill);
}

// Where each preview stands (pixels in the client area) and the local cells
// (column, row from the top) of its first form, by piece type.
struct Preview {
    QPoint pAt;
    std::array<QPoint, 4> aCells;
};
const std::array<Preview, 8> kPreviews {{
    {},
    {{346, 351}, {{{0, 2}, {1, 2}, {2, 2}, {3, 2}}}},
    {{374, 391}, {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}}},
    {{360, 363}, {{{0, 1}, {1, 1}, {2, 1}, {1, 2}}}},
    {{360, 363}, {{{0, 1}, {1, 1}, {2, 1}, {2, 2}}}},
    {{360, 363}, {{{0, 1}, {1, 1}, {2, 1}, {0, 2}}}},
    {{360, 391}, {{{0, 0}, {1, 0}, {1, 1}, {2, 1}}}},
    {{360, 391}, {{{1, 0}, {2, 0}, {0, 1}, {1, 1}}}},
}};

// Paints a widget the state shows into the picture at its place in the
// client area, its children with it and no background of its own.
void paintWidget(QPainter& p, const game::Form1& w, const QWidget* wWidget)
{
    const_cast<QWidget*>(wWidget)->render(&p, wWidget->mapTo(w.wClient, QPoint(0, 0)), QRegion(),
                                          QWidget::DrawChildren);
}

QImage wellPicture(const game::Form1& w)
{
    QImage img(kWell.size(), QImage::Format_RGB32);
    img.fill(kSilver);
    QPainter p(&img);
    p.translate(-kWell.topLeft());
    // Back to front: the falling piece, the settled cells and the game-over
    // texts, the overlay and its message, the welcome frame.
    const pieces::PieceSprite* s = w.fallingSprite();
    if (s && !s->isHidden())
        fixture::forEachCell(w.nObj, w.nObjForm, w.nLR, w.nUD + w.nUDc,
                             [&](int c, int r) { drawCell(p, boardCell(c, r), pieceColour(w.nObj), kBlack); });
    for (int r = 1; r <= 18; ++r)
        for (int c = 1; c <= 10; ++c) {
            const display::BoardCell& bc = w.ctlGrid1->cell(c, r);
            if (bc.bShown)
                drawCell(p, boardCell(c, r), bc.cFill, kBlack);
        }
    if (w.ctlGrid1->isOverShown()) {
        paintWidget(p, w, w.ctlGrid1->panel());
        for (int n = 2; n <= 4; ++n)
            paintWidget(p, w, w.ctlGrid1->word(n));
    }
    for (int r = 1; r <= 18; ++r) {
        const Over o = overlayRow(w, r);
        if (o == Over::None)
            continue;
        for (int c = 1; c <= 10; ++c)
            drawCell(p, boardCell(c, r), o == Over::Cover ? kSilver : kLight, o == Over::Cover ? kSilver : kBlack);
    }
    if (fixture::runState(w) == QLatin1String("Paused"))
        paintWidget(p, w, w.ctlGrid21->message());
    if (!w.startFrame->isHidden())
        paintWidget(p, w, w.startFrame);
    return img;
}

QImage previewPicture(const game::Form1& w, const QRect& rBox)
{
    QImage img(rBox.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.translate(-rBox.topLeft());
    paintWidget(p, w, w.Frame1);
    for (int t = 1; t <= 7; ++t) {
        if (w.aPreview[static_cast<std::size_t>(t)]->isHidden())
            continue;
        const Preview& pv = kPreviews[static_cast<std::size_t>(t)];
        for (const QPoint& lc : pv.aCells)
            drawCell(p, QRect(pv.pAt + lc * kCell, QSize(kCell, kCell)), pieceColour(t), kBlack);
    }
    return img;
}

QImage counterPicture(const game::Form1& w, const QWidget* wBox, const QRect& rArea)
{
    QImage img(rArea.size(), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.translate(-rArea.topLeft());
    paintWidget(p, w, wBox);
    return img;
}

// The cells as (column,row), the first dozen of them when there are more.
QString cellList(const std::set<std::pair<int, int>>& sCells)
{
    QStringList a;
    for (const auto& [c, r] : sCells) {
        if (a.size() == 12) {
            a << QStringLiteral("and %1 more").arg(sCells.size() - 12);
            break;
        }
        a << QStringLiteral("(%1,%2)").arg(c).arg(r);
    }
    return a.join(QLatin1Char(' '));
}

} // namespace

Over overlayRow(const game::Form1& w, int nRow)
{
    if (fixture::runState(w) == QLatin1String("Paused"))
        return Over::Cover;
    // The curtain rises one row a tick over ticks 1 to 20 and goes again
    // from the bottom over ticks 21 to 40, unless a new game owns the well.
    if (w.timeEnd.isEnabled() && !w.bGameUnderCurtain) {
        const int t = w.nEndTick;
        if ((t >= 1 && t <= 20 && nRow <= t) || (t >= 21 && t <= 40 && nRow > t - 20))
            return Over::Curtain;
    }
    // Full rows are covered after the odd ticks of their flash.
    if (w.TimeFlash.isEnabled() && w.nFlashTick % 2 == 1)
        for (int k = 1; k <= w.nMAS; ++k)
            if (w.nFullRow[static_cast<std::size_t>(k)] == nRow)
                return Over::Cover;
    return Over::None;
}

void paint(game::Form1& w)
{
    if (!w.windowHandle() || !w.windowHandle()->isExposed())
        (void)QTest::qWaitForWindowExposed(&w);
    // What the loop would deliver before it waits again: a shown widget's
    // repaint comes as a posted event of its own, which then asks for the
    // window's repaint, itself a posted event.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

std::optional<Mismatch> compare(const game::Form1& w)
{
    const QImage iWindow = QGuiApplication::primaryScreen()->grabWindow(w.winId()).toImage().convertToFormat(
        QImage::Format_RGB32);
    const QPoint pClient = w.wClient->mapTo(&w, QPoint(0, 0));
    auto screenArea = [&](const QRect& r) { return iWindow.copy(r.translated(pClient)); };
    auto areaIn = [&](const QWidget* wBox, const QWidget* wPart) {
        return wPart->geometry().intersected(wBox->rect()).translated(wBox->mapTo(w.wClient, QPoint(0, 0)));
    };

    // The well first: most faults show there, and its cells name them.
    {
        const QImage iScreen = screenArea(kWell);
        const QImage iExpected = wellPicture(w);
        if (iScreen != iExpected) {
            std::set<std::pair<int, int>> sCells;
            for (int y = 0; y < iScreen.height(); ++y)
                for (int x = 0; x < iScreen.width(); ++x)
                    if (iScreen.pixel(x, y) != iExpected.pixel(x, y))
                        sCells.emplace((x + kWell.left()) / kCell, (504 - (y + kWell.top()) + kCell - 1) / kCell);
            return Mismatch {QStringLiteral("well"), QStringLiteral("cells %1 differ").arg(cellList(sCells)), iScreen,
                             iExpected};
        }
    }
    const QRect rBox = w.Frame1->geometry();
    const std::array<std::pair<QString, QRect>, 4> aAreas {{
        {QStringLiteral("preview"), rBox},
        {QStringLiteral("score"), areaIn(w.Frame2, w.lblScore)},
        {QStringLiteral("level"), areaIn(w.Frame4, w.lblLevel)},
        {QStringLiteral("lines"), areaIn(w.Frame6, w.lblLines)},
    }};
    const std::array<const QWidget*, 4> aBoxes {w.Frame1, w.Frame2, w.Frame4, w.Frame6};
    for (std::size_t i = 0; i < aAreas.size(); ++i) {
        const auto& [cArea, rArea] = aAreas[i];
        const QImage iScreen = screenArea(rArea);
        const QImage iExpected = i == 0 ? previewPicture(w, rArea) : counterPicture(w, aBoxes[i], rArea);
        if (iScreen != iExpected) {
            QRect rDiff;
            for (int y = 0; y < iScreen.height(); ++y)
                for (int x = 0; x < iScreen.width(); ++x)
                    if (iScreen.pixel(x, y) != iExpected.pixel(x, y))
                        rDiff |= QRect(x + rArea.left(), y + rArea.top(), 1, 1);
            return Mismatch {cArea,
                             QStringLiteral("pixels %1,%2 to %3,%4 of the client area differ")
                                 .arg(rDiff.left())
                                 .arg(rDiff.top())
                                 .arg(rDiff.right())
                                 .arg(rDiff.bottom()),
                             iScreen, iExpected};
        }
    }
    return std::nullopt;
}

QString save(const Mismatch& m, const QString& cStem)
{
    QDir().mkpath(QFileInfo(cStem).absolutePath());
    m.iScreen.save(cStem + QStringLiteral("-screen.png"));
    m.iExpected.save(cStem + QStringLiteral("-expected.png"));
    return QStringLiteral("%1-screen.png and %1-expected.png").arg(cStem);
}

} // namespace frames
