// SPDX-License-Identifier: MIT
// Pictures drawn with QPainter. Cells are drawn as in the well: a fill with a
// thin dark outline.
#include "game/pictures.h"

#include "platform/accessibility.h"
#include "platform/colours.h"
#include "platform/paintedicon.h"

#include <QPainter>
#include <QPixmap>

namespace game {

namespace {

void cell(QPainter& p, const QRectF& r, const QColor& cFill)
{
    // The outline a 28th of the cell wide, inside the cell: the outline's
    // colour over the whole cell and the fill over its inside, which paints
    // what a stroked rectangle paints at a fraction of the cost.
    const qreal w = r.width() / 28.0;
    p.fillRect(r, colours::kBlack);
    p.fillRect(r.adjusted(w, w, -w, -w), cFill);
}

class WelcomePicture final : public QWidget {
public:
    WelcomePicture(const QString& cName, QWidget* parent) : QWidget(parent) { setObjectName(cName); }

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

void paintEmblem(QPainter& p, const QRectF& rBox)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = rBox.width() / 4.0;
    p.setPen(Qt::NoPen);
    p.setBrush(colours::kDarkGrey);
    p.drawRoundedRect(rBox, s * 0.5, s * 0.5);
    // A T piece over a square, the two greys of the pieces.
    const qreal x = rBox.left() + s * 0.5;
    const qreal y = rBox.top() + s * 0.5;
    cell(p, QRectF(x, y, s, s), colours::kLightGrey);
    cell(p, QRectF(x + s, y, s, s), colours::kLightGrey);
    cell(p, QRectF(x + 2 * s, y, s, s), colours::kLightGrey);
    cell(p, QRectF(x + s, y + s, s, s), colours::kLightGrey);
    cell(p, QRectF(x, y + 2 * s, s, s), colours::kMidGrey);
    cell(p, QRectF(x, y + s, s, s), colours::kMidGrey);
    cell(p, QRectF(x + 2 * s, y + s, s, s), colours::kMidGrey);
    cell(p, QRectF(x + 2 * s, y + 2 * s, s, s), colours::kMidGrey);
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
    return {0, 0, 28, 28};
}

QIcon windowIcon()
{
    // One icon for the application and the main window, each size drawn only
    // when something asks for it: the largest picture alone costs more than
    // a repaint of the well.
    static const QIcon icon = platform::paintedIcon(paintEmblem, {16, 24, 32, 48, 64, 128, 256});
    return icon;
}

} // namespace game
