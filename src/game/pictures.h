// SPDX-License-Identifier: MIT
// The game's pictures, drawn from the game's own cells and colours as vectors,
// so that they are sharp at any pixel ratio: the welcome picture, the small
// emblem at the top-left corner of the main window, and the window icon.
#pragma once

#include <QIcon>
#include <QWidget>

class QPainter;

namespace game {

// The welcome frame's picture: a well with a settled stack and a piece falling.
QWidget* makeWelcomePicture(const QString& cName, QWidget* parent);

// The main window's own background picture, at its top-left corner, and the
// square it fills in the client area, in pixels.
void paintBackgroundPicture(QPainter& painter);
QRect backgroundPictureRect();

// Draws the emblem (a T piece above a square on dark grey, in a mid grey
// rim) into a square; a square of whole pixels below 48 is drawn for its
// size, on whole pixels.
void paintEmblem(QPainter& painter, const QRectF& rBox);

// The window icon at the usual icon sizes, each drawn when first asked for.
QIcon windowIcon();

} // namespace game
