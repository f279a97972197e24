// SPDX-License-Identifier: MIT
// The about window: the program's name and build over a heap of piece
// sprites, some cut by the window's edges. Opened modal from the Help menu;
// Enter, Escape and the close box close it, and nothing in it is kept.
#pragma once

#include <QDialog>
#include <array>

class QLabel;
class QPushButton;

namespace pieces {
class PieceSprite;
}

namespace scores {

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner);

    std::array<pieces::PieceSprite*, 11> aSprites {}; // back to front, all behind lblName1
    QLabel* lblName1;
    QPushButton* cmdStart; // "&DONE", the default button, below the visible area
};

} // namespace scores
