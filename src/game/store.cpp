// Loading and saving the settings: the main window's side of the store. The
// rules for the stored texts are in scores/settings.h.
#include "game/form1.h"

#include "platform/accessibility.h"
#include "platform/settingsstore.h"
#include "scores/settings.h"
#include "scores/util.h"

#include <QAction>
#include <QLabel>

namespace game {

void Form1::LoadSettings()
{
    scores::seedIfFirstRun(sStore);
    const scores::Kept k = scores::readKept(sStore);
    util::nStartLevel = k.nStartLevel;
    nUserFlash = k.bFlash;
    nUserPre = k.bPre;
    util::cPlayerName = k.cName;
    mnuOptionsFlash->setChecked(nUserFlash);
    mnuOptionsPre->setChecked(nUserPre);
    util::aScores = k.aTable;
    lblLevel->setValue(util::nStartLevel);
}

void Form1::SaveSettings()
{
    scores::writeKept(sStore, {util::nStartLevel, nUserFlash, nUserPre, util::cPlayerName, util::aScores});
    sStore.flush();
}

} // namespace game
