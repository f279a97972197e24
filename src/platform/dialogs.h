// SPDX-License-Identifier: MIT
// Small fixed windows sized by their outer size in twips, border and caption
// bar included, as the game's windows are designed; Qt sizes a window by its
// client area, so the border is taken off here, in one place.
#pragma once

#include "platform/accessibility.h"
#include "platform/twips.h"

#include <QDialog>

namespace platform {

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

inline void setupFixedDialog(QDialog* w, const QString& cName, const QString& cCaption, int nOuterWidth,
                             int nOuterHeight)
{
    setSeen(w, Seen::Whole);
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

} // namespace platform
