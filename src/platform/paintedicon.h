// SPDX-License-Identifier: MIT
// An icon drawn by a paint function at whatever size it is asked for, once
// per size, rather than drawn at every size when it is made: a program that
// shows no icon (or one size of it) pays for no other size.
#pragma once

#include <QIcon>
#include <QList>
#include <QSize>
#include <functional>

class QPainter;

namespace platform {

// paint draws the picture into the square it is given. aSizes are the sizes
// the icon offers, in pixels (a window system that takes every offered size
// asks for each of them); any other size is drawn on request.
QIcon paintedIcon(std::function<void(QPainter&, const QRectF&)> paint, const QList<int>& aSizes);

} // namespace platform
