// SPDX-License-Identifier: MIT
// Pictures drawn with QPainter. Cells are drawn as in the well: a fill with a
// thin dark outline.
#include "game/pictures.h"

#include "board/measures.h"
#include "game/release.h"
#include "platform/accessibility.h"
#include "platform/colours.h"
#include "platform/paintedicon.h"
#include "platform/twips.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <iterator>

namespace game {

namespace {

constexpr int kCell = twips::px(board::kCellTwips); // the well's cell in pixels

void cell(QPainter& p, const QRectF& r, const QColor& cFill)
{
    // The outline inside the cell, as wide for its cell as the well's one
    // pixel for a well's cell: the outline's colour over the whole cell and
    // the fill over its inside, which paints what a stroked rectangle paints
    // at a fraction of the cost.
    const qreal w = r.width() / qreal(kCell);
    p.fillRect(r, colours::kBlack);
    p.fillRect(r.adjusted(w, w, -w, -w), cFill);
}

class WelcomePicture final : public QWidget {
public:
    WelcomePicture(const QString& cName, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(cName);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Drawn once at the widget's size and copied from there at every
        // repaint. Antialiased edges drawn afresh under the clip of a partial
        // repaint can come out a shade apart from those of a whole one, and
        // the screen would show seams where one repaint met another.
        const qreal dRatio = devicePixelRatioF();
        const QSize szDevice = (QSizeF(size()) * dRatio).toSize();
        if (pmPicture.size() != szDevice || pmPicture.devicePixelRatio() != dRatio) {
            pmPicture = QPixmap(szDevice);
            pmPicture.setDevicePixelRatio(dRatio);
            pmPicture.fill(Qt::transparent);
            QPainter pp(&pmPicture);
            draw(pp);
        }
        QPainter p(this);
        p.drawPixmap(0, 0, pmPicture);
    }

private:
    void draw(QPainter& p) const
    {
        // A little well of 12 x 6 cells: a settled stack with one full row,
        // its neighbours scattered, and a T piece on its way down.
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = std::min(width() / 13.0, height() / 7.0);
        const qreal x0 = (width() - 12 * s) / 2;
        const qreal y0 = (height() - 6.5 * s);
        p.fillRect(QRectF(x0 - s * 0.25, y0 - s * 0.25, 12 * s + s * 0.5, 6.5 * s + s * 0.25), colours::kDarkGrey);
        p.fillRect(QRectF(x0, y0, 12 * s, 6.5 * s), colours::kSilver);
        // Rows from the bottom, as strings: L light, M mid, '.' empty.
        const char* aRows[] = {
            "MMLLLMMLLMML", // full
            "LL.MMLLL.MML",
            "L...MM.L..ML",
            "......L.....",
        };
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 12; ++c) {
                const char ch = aRows[r][c];
                if (ch == '.')
                    continue;
                const QRectF rc(x0 + c * s, y0 + (5.5 - r) * s, s, s);
                cell(p, rc, ch == 'L' ? colours::kLightGrey : colours::kMidGrey);
            }
        // The falling T, pointing down, above the gap it is heading for.
        const int aT[4][2] = {{1, 0}, {2, 0}, {3, 0}, {2, 1}};
        for (const auto& o : aT)
            cell(p, QRectF(x0 + (o[0] + 1) * s, y0 + (o[1] + 0.2) * s, s, s), colours::kLightGrey);
    }

    QPixmap pmPicture; // the picture at the widget's size and pixel ratio
};

} // namespace

QWidget* makeWelcomePicture(const QString& cName, QWidget* parent)
{
    auto* w = new WelcomePicture(cName, parent);
    platform::setSeen(w, platform::Seen::Not);
    return w;
}

namespace {

// The rim of the emblem: mid grey stands out from a dark panel (#202020) by
// 4.1:1 and from a light one (#F0F0F0) by 3.5:1, where the dark grey square
// alone would all but vanish on the dark one.
const QColor& kRim = colours::kMidGrey;

// The cells of the emblem on a 3 x 3 grid, top row first: L light, M mid.
constexpr const char* kEmblemRows[] = {"LLL", "MLM", "M.M"};

// The emblem at a small size, drawn on whole pixels: a one-pixel rim, the
// dark square, and cells of a whole number of pixels, as large as leave the
// square a margin of at least one pixel each side and an even one; the
// corner pixels are left out, as the large sizes round theirs. Cells of
// six pixels or more have the well's black outline; smaller ones are plain,
// so that no pixel is a blend of outline and fill.
void paintSmallEmblem(QPainter& p, const QPoint& pAt, int n)
{
    int c = (n - 4) / 3;
    while (c > 1 && (n - 3 * c) % 2 != 0)
        --c;
    const int m = (n - 3 * c) / 2;
    p.fillRect(QRect(pAt, QSize(n, n)), kRim);
    p.fillRect(QRect(pAt + QPoint(1, 1), QSize(n - 2, n - 2)), colours::kDarkGrey);
    const QPainter::CompositionMode nMode = p.compositionMode();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    for (const QPoint& pCorner : {QPoint(0, 0), QPoint(n - 1, 0), QPoint(0, n - 1), QPoint(n - 1, n - 1)})
        p.fillRect(QRect(pAt + pCorner, QSize(1, 1)), Qt::transparent);
    p.setCompositionMode(nMode);
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k) {
            const char ch = kEmblemRows[r][k];
            if (ch == '.')
                continue;
            const QRect rc(pAt + QPoint(m + k * c, m + r * c), QSize(c, c));
            const QColor& cFill = ch == 'L' ? colours::kLightGrey : colours::kMidGrey;
            if (c >= 6) {
                p.fillRect(rc, colours::kBlack);
                p.fillRect(rc.adjusted(1, 1, -1, -1), cFill);
            } else {
                p.fillRect(rc, cFill);
            }
        }
}

} // namespace

void paintEmblem(QPainter& p, const QRectF& rBox)
{
    // Below 48 pixels a drawing to scale blurs: the small sizes are drawn
    // for their size.
    const QRect rWhole = rBox.toAlignedRect();
    if (rBox.width() < 48 && QRectF(rWhole) == rBox && rWhole.width() == rWhole.height()) {
        paintSmallEmblem(p, rWhole.topLeft(), rWhole.width());
        return;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = rBox.width() / 4.0;
    p.setPen(Qt::NoPen);
    // The rim at least three pixels wide, so that the pixels just inside the
    // blended edge are the rim's own colour.
    const qreal w = std::max<qreal>(3.0, rBox.width() / 24.0);
    p.setBrush(kRim);
    p.drawRoundedRect(rBox, s * 0.5, s * 0.5);
    p.setBrush(colours::kDarkGrey);
    p.drawRoundedRect(rBox.adjusted(w, w, -w, -w), s * 0.5 - w, s * 0.5 - w);
    // A T piece over a square, the two greys of the pieces.
    const qreal x = rBox.left() + s * 0.5;
    const qreal y = rBox.top() + s * 0.5;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            if (const char ch = kEmblemRows[r][k]; ch != '.')
                cell(p, QRectF(x + k * s, y + r * s, s, s), ch == 'L' ? colours::kLightGrey : colours::kMidGrey);
    p.restore();
}

void paintBackgroundPicture(QPainter& p)
{
    // The emblem in the corner, the size of one cell: the left panel of the
    // well's frame is drawn over it.
    paintEmblem(p, backgroundPictureRect());
}

QRect backgroundPictureRect()
{
    return {0, 0, kCell, kCell};
}

QIcon windowIcon()
{
    // One icon for the application and the main window, each size drawn only
    // when something asks for it: the largest picture alone costs more than
    // a repaint of the well.
    static const QIcon icon = platform::paintedIcon(paintEmblem,
                                                    QList<int>(std::begin(kIconSizes), std::end(kIconSizes)));
    return icon;
}

} // namespace game
