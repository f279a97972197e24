// Shape and FrameBox painting.
#include "platform/widgets.h"

#include "platform/colours.h"

#include <QPaintEvent>
#include <QPainter>

namespace platform {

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
    // An etched edge: a dark line with a light line just inside it.
    p.setPen(colours::kMidGrey);
    p.drawRect(r.adjusted(0, 0, -2, -2));
    p.setPen(colours::kWhite);
    p.drawRect(r.adjusted(1, 1, -1, -1));
}

} // namespace platform

namespace platform {

CommandButton::CommandButton(const QString& cName, const QString& cCaption, QWidget* parent)
    : QPushButton(cCaption, parent)
{
    setObjectName(cName);
}

} // namespace platform
