// SPDX-License-Identifier: MIT
// The painted icon's engine: a picture per size and mode, drawn when first
// asked for and kept, so asking again costs a lookup.
#include "platform/paintedicon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <map>
#include <utility>

namespace platform {

namespace {

// Serves a QIcon from a paint function. Both direct painting and pixmap requests end in pixmap(),
// which reduces the size to a square, looks it up by side and mode, and draws only on a miss. The
// icon state plays no part, so on and off look the same.
class PaintedIconEngine final : public QIconEngine {
public:
    PaintedIconEngine(std::function<void(QPainter&, const QRectF&)> paint, QList<int> aSizes)
        : fPaint(std::move(paint))
        , aOffered(std::move(aSizes))
    {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The shorter side rules: a 40 by 24 rectangle gets a 24 by 24 picture at its top left,
        // not centred.
        const int n = std::min(rect.width(), rect.height());
        painter->drawPixmap(rect.topLeft(), pixmap(QSize(n, n), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        const int n = std::min(size.width(), size.height());
        if (n <= 0)
            return {};
        // A new key inserts a null pixmap, which marks the picture as not yet drawn; the reference
        // lets the result be stored in place.
        QPixmap& pm = mDrawn[{n, mode}];
        if (pm.isNull()) {
            QPixmap drawn(n, n);
            drawn.fill(Qt::transparent);
            QPainter p(&drawn);
            fPaint(p, QRectF(0, 0, n, n));
            // The painter must let go of the pixmap before it is restyled or copied.
            p.end();
            // Greyed and highlighted forms are made as Qt makes them for an
            // icon of plain pictures.
            if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
                QStyleOption opt;
                opt.palette = QApplication::palette();
                drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &opt);
            }
            pm = drawn;
        }
        return pm;
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int n = std::min(size.width(), size.height());
        return {n, n};
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> a;
        for (int n : aOffered)
            a.append(QSize(n, n));
        return a;
    }

    bool isNull() override { return false; }
    QString key() const override { return QStringLiteral("painted"); }
    // The copy shares no drawn pictures and starts with an empty map.
    QIconEngine* clone() const override { return new PaintedIconEngine(fPaint, aOffered); }

private:
    std::function<void(QPainter&, const QRectF&)> fPaint;
    QList<int> aOffered;
    std::map<std::pair<int, QIcon::Mode>, QPixmap> mDrawn;
};

} // namespace

QIcon paintedIcon(std::function<void(QPainter&, const QRectF&)> paint, const QList<int>& aSizes)
{
    // The QIcon takes ownership of the engine.
    return QIcon(new PaintedIconEngine(std::move(paint), aSizes));
}

} // namespace platform
