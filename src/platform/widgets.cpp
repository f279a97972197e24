// SPDX-License-Identifier: MIT
// Shape and FrameBox painting, the masking of a child and the opaque claims.
#include "platform/widgets.h"

#include "platform/colours.h"
#include "platform/fonts.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPainter>

namespace platform {

QLabel* makeLabel(const QString& cName, const QString& cText, double dPoints, Qt::Alignment align, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(cName);
    l->setTextFormat(Qt::PlainText);
    l->setText(cText);
    l->setFont(fonts::arialBlack(dPoints));
    l->setAlignment(align);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, colours::kBlack);
    l->setPalette(pal);
    return l;
}

void setMaskRepaintingChange(QWidget* w, const QRegion& rMask)
{
    const QRegion rOld = w->mask();
    QWidget* parent = w->parentWidget();
    if (!parent || !w->isVisible() || rOld.isEmpty()) {
        w->setMask(rMask);
        return;
    }
    // The parent's repaint is held back while the mask is set; the widget's
    // own repaint of what its new mask adds still happens. The attribute is
    // set directly: setUpdatesEnabled(true) would repaint the whole parent.
    const bool bHeld = parent->testAttribute(Qt::WA_UpdatesDisabled);
    parent->setAttribute(Qt::WA_UpdatesDisabled, true);
    w->setMask(rMask);
    parent->setAttribute(Qt::WA_UpdatesDisabled, bHeld);
    // What the old mask covered and the new one does not shows the parent and
    // the widgets behind again.
    const QRegion rUncovered = rOld - rMask;
    if (!rUncovered.isEmpty() && !bHeld)
        parent->update(rUncovered.translated(w->pos()));
}

void maskTo(QWidget* w, const QRegion& rShown)
{
    const QRegion rMask = rShown.isEmpty() ? QRegion(0, 0, 1, 1) : rShown;
    if (rMask != w->mask())
        setMaskRepaintingChange(w, rMask);
}

void claimOpaqueAlone(QWidget* wArea)
{
    wArea->setAttribute(Qt::WA_OpaquePaintEvent);
    for (QWidget* w : wArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        w->setAttribute(Qt::WA_OpaquePaintEvent, false);
}

void moveRepaintingChange(QWidget* w, const QPoint& pTo, const QRect& rShown)
{
    const QPoint pFrom = w->pos();
    QWidget* parent = w->parentWidget();
    if (!parent || !w->isVisible() || rShown.isEmpty() || pTo == pFrom) {
        w->move(pTo);
        return;
    }
    // Both repaints are held back while the widget moves, as for a mask
    // change, and the parent then repaints the shown part's old and new
    // places in one pass, the widget's new place with it. Left to itself the
    // widget would repaint its new place apart from the parent's repaint, and
    // each pass paints the client beneath again. One rectangle around both
    // places costs less to repaint than the exact area: every widget that
    // meets a repaint of several rectangles clips itself to each of them.
    const bool bParentHeld = parent->testAttribute(Qt::WA_UpdatesDisabled);
    const bool bHeld = w->testAttribute(Qt::WA_UpdatesDisabled);
    parent->setAttribute(Qt::WA_UpdatesDisabled, true);
    w->setAttribute(Qt::WA_UpdatesDisabled, true);
    w->move(pTo);
    w->setAttribute(Qt::WA_UpdatesDisabled, bHeld);
    parent->setAttribute(Qt::WA_UpdatesDisabled, bParentHeld);
    if (!bParentHeld)
        parent->update(rShown.translated(pFrom).united(rShown.translated(pTo)));
}

void paintOutline(QPainter& p, const QRect& r, const QColor& cColour)
{
    p.fillRect(QRect(r.left(), r.top(), r.width(), 1), cColour);
    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), cColour);
    p.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), cColour);
    p.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), cColour);
}

Shape::Shape(const QString& cName, const QColor& cFill, QWidget* parent)
    : QWidget(parent)
    , cFillColour(cFill)
{
    setObjectName(cName);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Shape::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), cFillColour);
}

FrameBox::FrameBox(const QString& cName, const QColor& cBack, QWidget* parent)
    : QWidget(parent)
    , cBackColour(cBack)
{
    setObjectName(cName);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FrameBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, cBackColour);
    // An etched edge: a dark line with a light line one pixel further right
    // and down, drawn over it where they cross.
    paintOutline(p, r.adjusted(0, 0, -1, -1), colours::kMidGrey);
    paintOutline(p, r.adjusted(1, 1, 0, 0), colours::kWhite);
}

} // namespace platform

namespace platform {

CommandButton::CommandButton(const QString& cName, const QString& cCaption, QWidget* parent)
    : QPushButton(cCaption, parent)
{
    setObjectName(cName);
}

} // namespace platform
