// What the four small windows share: a fixed border with a caption and a
// close box only, and the making of their labels and buttons.
//
// Window sizes are outer sizes in twips, border and caption bar included;
// the places of controls are in twips inside the client area.
#pragma once

#include "platform/accessibility.h"
#include "platform/colours.h"
#include "platform/fonts.h"
#include "platform/twips.h"

#include <QDialog>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace scores {

// The border of a fixed dialog window: 45 twips at each side, and the caption
// bar with the top and bottom borders together 375 twips.
inline constexpr int kBorderWidth = 90;
inline constexpr int kBorderHeight = 375;

// The client size, in pixels, of a window of the given outer size in twips.
inline QSize clientSize(int nOuterWidth, int nOuterHeight)
{
    return twips::size(nOuterWidth - kBorderWidth, nOuterHeight - kBorderHeight);
}

// A caption and a close box; no minimise or maximise box, and no resizing.
inline constexpr Qt::WindowFlags kFixedDialogFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                     | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

inline void setupWindow(QDialog* w, const QString& cName, const QString& cCaption, int nOuterWidth, int nOuterHeight)
{
    platform::setSeen(w, platform::Seen::Whole);
    w->setObjectName(cName);
    w->setWindowFlags(kFixedDialogFlags);
    w->setWindowTitle(cCaption);
    w->setFixedSize(clientSize(nOuterWidth, nOuterHeight));
}

// Makes the window tall enough to show its button whole, with a small margin
// below it. Laid out by their outer sizes, the table, name-entry and level
// windows would cut their OK buttons at the bottom edge, which reads as broken.
inline void showWhole(QDialog* w, const QWidget* button)
{
    const int nNeeded = button->geometry().bottom() + 1 + twips::px(120);
    if (w->height() < nNeeded)
        w->setFixedHeight(nNeeded);
}

inline void paintBlack(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colours::kBlack);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

// A label on a silver frame: black text on whatever lies behind it. The text
// is plain, so "&" and "<" show as typed.
inline QLabel* makeLabel(const QString& cName, const QString& cText, double dPoints, Qt::Alignment align,
                         QWidget* parent)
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

inline QPushButton* makeButton(const QString& cName, const QString& cCaption, double dPoints, const QRect& place,
                               QWidget* parent)
{
    auto* b = new QPushButton(cCaption, parent);
    b->setObjectName(cName);
    b->setFont(fonts::arialBlack(dPoints));
    b->setGeometry(place);
    return b;
}

} // namespace scores
