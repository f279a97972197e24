// SPDX-License-Identifier: MIT
// The frame check: what the screen holds against a picture of what the game
// holds. The screen is the window's backing store as the platform gives it
// (QScreen::grabWindow), never a fresh rendering, so a repaint that was never
// asked for shows as the stale pixels it leaves. The picture is drawn here
// from the game's state: the settled cells of the board display, the falling
// piece at its form and place, the overlay's rows as the run state says they
// must look (pause cover, flash, end curtain) and the preview. The texts and
// panels that the state shows are painted into it by their own widgets.
//
// Areas are compared pixel for pixel at a device pixel ratio of 1.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <optional>

namespace game {
class Form1;
}

namespace frames {

// How the overlay must show a row of the well.
enum class Over : std::uint8_t { None, Cover, Curtain };

// The look of overlay row nRow (1 to 20) that the game's state asks for.
Over overlayRow(const game::Form1& w, int nRow);

struct Mismatch {
    QString cArea;    // "well", "preview", "score", "level" or "lines"
    QString cDetail;  // the differing cells, or the differing pixels' bounds
    QImage iScreen;   // the area as the screen holds it
    QImage iExpected; // the area as the game's state draws it
};

// Lets the window paint what it has pending, as the event loop does before
// it waits for the next event.
void paint(game::Form1& w);

// The first area whose pixels differ from the game's state, if any.
std::optional<Mismatch> compare(const game::Form1& w);

// Saves both pictures as <cStem>-screen.png and <cStem>-expected.png and
// answers where they are.
QString save(const Mismatch& m, const QString& cStem);

} // namespace frames
