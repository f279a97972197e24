// SPDX-License-Identifier: MIT
// The plain building blocks of the game's windows: a filled rectangle and a
// framed panel, both placed in twips by their owners; the masking and painting
// of masked children, and who claims to paint opaquely where children move.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRegion>
#include <QWidget>

class QLabel;

namespace platform {

// A label of the game's heavy face in black on whatever lies behind it. The
// text is plain, so "&" and "<" show as typed.
QLabel* makeLabel(const QString& cName, const QString& cText, double dPoints, Qt::Alignment align, QWidget* parent);

// Sets a child widget's mask and repaints only what the change uncovers and
// covers. QWidget::setMask has the parent repaint all of the child's
// rectangle outside the new mask, which for a display over the well is the
// whole well at every change of a cell.
void setMaskRepaintingChange(QWidget* w, const QRegion& rMask);

// Masks a child to what it shows, so that whatever moves behind the rest of
// it repaints nothing of it; a mask equal to the one it has changes nothing.
// An empty mask would mean no mask at all, so one pixel at the child's
// top-left corner stands for nothing shown: the child must keep that corner
// out of sight, as the well displays do above the client area.
void maskTo(QWidget* w, const QRegion& rShown);

// Lets an area that children move about in be the only one there that claims
// to paint opaquely: the claim is taken from each of its direct children. Qt
// keeps the union of a widget's opaque children and rebuilds it whenever a
// child moves, so each shape and frame claiming it would cost a region union
// at every step of a moving child, while all a claim saves is a fill beneath
// it on its rare repaints.
void claimOpaqueAlone(QWidget* wArea);

// Moves a child widget that paints only inside rShown (in its own
// coordinates) and repaints one rectangle around that part's old and new
// places. QWidget::move has the parent repaint all of the child's old and new
// rectangles, much of which such a child never paints.
void moveRepaintingChange(QWidget* w, const QPoint& pTo, const QRect& rShown);

// Paints a repaint region one rectangle at a time, calling paintRect for
// each, with the painter clipped to that rectangle alone when there are
// several; the clip is lifted again at the end. A mask makes most regions
// several rectangles, and under a clip of several rectangles Qt blends a
// picture or a fill line by line, several times slower than a plain copy.
template<typename PaintRect>
void paintEachRect(QPainter& p, const QRegion& rPaint, PaintRect paintRect)
{
    if (rPaint.rectCount() == 1) {
        paintRect(rPaint.boundingRect());
        return;
    }
    for (const QRect& r : rPaint) {
        p.setClipRect(r);
        paintRect(r);
    }
    p.setClipping(false);
}

// Paints a one-pixel outline along the inside of r, the pixels a one-pixel
// pen strokes for QPainter::drawRect(r.adjusted(0, 0, -1, -1)), as four fills:
// a fill of a row or column of pixels is a small part of what a stroke costs.
void paintOutline(QPainter& p, const QRect& r, const QColor& cColour);

// A filled rectangle without an outline; it paints nothing else.
// Assistive tools do not see it: it has nothing to read.
class Shape : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("kqSeen", "Not")
public:
    Shape(const QString& cName, const QColor& cFill, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor cFillColour;
};

// A panel in the window colour with an etched edge, like a caption-less frame.
// Assistive tools see the texts in it in its place.
class FrameBox : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("kqSeen", "Inside")
public:
    FrameBox(const QString& cName, const QColor& cBack, QWidget* parent);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QColor cBackColour;
};

} // namespace platform

#include <QPushButton>

namespace platform {

// A push button with a tag: a text the program keeps beside the caption.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    CommandButton(const QString& cName, const QString& cCaption, QWidget* parent);
    QString Tag;
};

} // namespace platform
