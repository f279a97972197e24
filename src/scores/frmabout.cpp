// SPDX-License-Identifier: MIT
// The about window's layout. Sprite places may be negative: those sprites
// stand partly above or left of the client area and show cut.
#include "scores/frmabout.h"

#include "pieces/piecesprite.h"
#include "scores/dialogframe.h"

#include <QLabel>
#include <QPushButton>

namespace scores {

namespace {

struct SpritePlace {
    int nType; // piece type, 1 to 7
    int nLeft, nTop, nWidth, nHeight;
};

// Back to front; each sprite shows its form 1.
constexpr std::array<SpritePlace, 11> kSprites {{
    {7, -675, -285, 1530, 1635}, // ctlS
    {6, 525, -600, 1500, 1530},  // ctlZ
    {2, 2130, -705, 960, 1050},  // ctlBlock
    {1, 3255, -750, 1935, 1335}, // ctlLine
    {5, -90, 645, 1455, 1395},   // ctl7
    {3, 1380, 645, 1350, 1410},  // ctlT
    {7, 2820, 630, 1530, 1635},  // ctlS
    {1, 3855, 480, 1935, 1335},  // ctlLine
    {6, 600, 1635, 1500, 1530},  // ctlZ
    {2, 2460, 1635, 975, 1095},  // ctlBlock
    {4, 3480, 1455, 1500, 1485}, // ctl1
}};

} // namespace

frmAbout::frmAbout(QWidget* owner)
    : QDialog(owner)
{
    platform::setupFixedDialog(this, QStringLiteral("frmAbout"), QStringLiteral("About Kelvarin QX"), 4470, 2850);

    for (std::size_t i = 0; i < kSprites.size(); ++i) {
        const SpritePlace& s = kSprites[i];
        aSprites[i] = pieces::makeSprite(s.nType, QString::fromLatin1(pieces::controlName(s.nType)), this);
        aSprites[i]->setGeometry(twips::rect(s.nLeft, s.nTop, s.nWidth, s.nHeight));
    }

    // Made after the sprites, so it stands in front of them; without a
    // background of its own the sprites show around its letters.
    lblName1 = new QLabel(this);
    lblName1->setObjectName(QStringLiteral("lblName1"));
    lblName1->setTextFormat(Qt::PlainText);
    lblName1->setText(QStringLiteral("Kelvarin QX 1.2"));
    lblName1->setFont(fonts::arialBlack(18));
    lblName1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblName1->setGeometry(twips::rect(270, 240, 3120, 585));

    // Below the visible area, so it is never seen; as the default button it
    // lets Enter close the window, and Escape closes it as any dialog.
    cmdStart = makeButton(QStringLiteral("cmdStart"), QStringLiteral("&DONE"), 9.75, twips::rect(2805, 2670, 1920, 510),
                          this);
    cmdStart->setDefault(true);
    connect(cmdStart, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace scores
