// Cached cell pictures, keyed by colour pair and pixel ratio.
#include "platform/cellpainter.h"

#include <QHash>
#include <QPainter>

namespace platform {

const QPixmap& cellPixmap(const QColor& cFill, const QColor& cOutline, qreal dRatio)
{
    static QHash<QString, QPixmap> hCache;
    const QString cKey = QStringLiteral("%1/%2/%3").arg(cFill.rgba()).arg(cOutline.rgba()).arg(dRatio);
    auto it = hCache.find(cKey);
    if (it != hCache.end())
        return *it;

    const int nDevice = qRound(kCellPixels * dRatio);
    QPixmap pm(nDevice, nDevice);
    pm.setDevicePixelRatio(dRatio);
    pm.fill(cFill);
    QPainter p(&pm);
    // The outline runs along the inside of the square, one logical pixel wide.
    const qreal dLine = 1.0;
    p.setPen(Qt::NoPen);
    p.setBrush(cOutline);
    const qreal s = kCellPixels;
    p.drawRect(QRectF(0, 0, s, dLine));
    p.drawRect(QRectF(0, s - dLine, s, dLine));
    p.drawRect(QRectF(0, 0, dLine, s));
    p.drawRect(QRectF(s - dLine, 0, dLine, s));
    p.end();
    return *hCache.insert(cKey, pm);
}

void drawCell(QPainter& painter, int nX, int nY, const QColor& cFill, const QColor& cOutline)
{
    painter.drawPixmap(nX, nY, cellPixmap(cFill, cOutline, painter.device()->devicePixelRatioF()));
}

} // namespace platform
