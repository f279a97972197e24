// SPDX-License-Identifier: MIT
// Screen lengths. Every place and size in the game is written in twips
// (1/1440 inch) and converted here, at 15 twips to one logical pixel, so the
// well's cell (board/measures.h) is 28 pixels. Qt's device pixel ratio
// scales from there.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace twips {

inline constexpr int kPerPixel = 15;

// Rounds to the nearest pixel, halves away from zero, so that negative
// places above the client area convert like positive ones.
constexpr int px(int nTwips)
{
    return nTwips >= 0 ? (nTwips + kPerPixel / 2) / kPerPixel : -((-nTwips + kPerPixel / 2) / kPerPixel);
}

constexpr QPoint point(int nLeft, int nTop)
{
    return {px(nLeft), px(nTop)};
}
constexpr QSize size(int nWidth, int nHeight)
{
    return {px(nWidth), px(nHeight)};
}
constexpr QRect rect(int nLeft, int nTop, int nWidth, int nHeight)
{
    return {point(nLeft, nTop), size(nWidth, nHeight)};
}

// A font size in points stays a point size: at 96 DPI a point is 4/3 pixel,
// and a twip is 1/20 point, so nothing needs converting.

} // namespace twips
