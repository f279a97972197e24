// SPDX-License-Identifier: MIT
// The Options and Help menus. The menu has already toggled an option's tick
// when its handler runs; the handler makes the game follow the tick.
#include "game/form1.h"

#include "pieces/piecesprite.h"
#include "scores/frmabout.h"
#include "scores/frmlevel.h"
#include "scores/options.h"

#include <QAction>

namespace game {

void Form1::mnuOptionsPre_Click()
{
    const bool bTicked = mnuOptionsPre->isChecked();
    if (!bTicked) {
        hidePreviews();
    } else if (const int t = scores::previewAfterSwitch(bTicked, nObjNext); t != 0) {
        aPreview[static_cast<std::size_t>(t)]->show();
    }
    nUserPre = bTicked;
    SaveSettings();
}

void Form1::mnuOptionsFlash_Click()
{
    nUserFlash = mnuOptionsFlash->isChecked();
    SaveSettings();
}

void Form1::mnuOptionsSLevel_Click()
{
    scores::frmLevel wLevel(this);
    // Only OK chooses a level; the close box leaves it as it was.
    if (wLevel.exec() == QDialog::Accepted)
        SaveSettings();
}

void Form1::mnuHelpAbout_Click()
{
    scores::frmAbout wAbout(this);
    wAbout.exec();
}

} // namespace game
