// SPDX-License-Identifier: MIT
// Cached cell pictures, keyed by size, colour pair and pixel ratio. The game draws
// with a handful of colour pairs, so the cache is a short list searched in
// order; it is looked up for every cell of every repaint and must cost next
// to nothing.
#include "platform/cellpainter.h"

#include <QPainter>
#include <deque>

namespace platform {

namespace {

struct CachedCell {
    int nPixels;
    QRgb nFill;
    QRgb nOutline;
    qreal dRatio;
    QPixmap pm;
};

} // namespace

const QPixmap& cellPixmap(int nPixels, const QColor& cFill, const QColor& cOutline, qreal dRatio)
{
    // A deque keeps the pictures in place as it grows: callers hold references.
    static std::deque<CachedCell> aCache;
    const QRgb nFill = cFill.rgba();
    const QRgb nOutline = cOutline.rgba();
    for (const CachedCell& c : aCache) {
        if (c.nFill == nFill && c.nOutline == nOutline && c.dRatio == dRatio && c.nPixels == nPixels)
            return c.pm;
    }

    const int nDevice = qRound(nPixels * dRatio);
    QPixmap pm(nDevice, nDevice);
    pm.setDevicePixelRatio(dRatio);
    pm.fill(cFill);
    QPainter p(&pm);
    // The outline runs along the inside of the square, one logical pixel wide.
    const qreal dLine = 1.0;
    p.setPen(Qt::NoPen);
    p.setBrush(cOutline);
    const qreal s = nPixels;
    p.drawRect(QRectF(0, 0, s, dLine));
    p.drawRect(QRectF(0, s - dLine, s, dLine));
    p.drawRect(QRectF(0, 0, dLine, s));
    p.drawRect(QRectF(s - dLine, 0, dLine, s));
    p.end();
    aCache.push_back({nPixels, nFill, nOutline, dRatio, pm});
    return aCache.back().pm;
}

void drawCell(QPainter& painter, const QRect& rCell, const QColor& cFill, const QColor& cOutline, qreal dRatio)
{
    painter.drawPixmap(rCell.topLeft(), cellPixmap(rCell.width(), cFill, cOutline, dRatio));
}

} // namespace platform
