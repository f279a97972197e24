// SPDX-License-Identifier: MIT
// The main window, which is the game: its fields are the whole game state and
// its procedures are the flow of play. The procedures are spread over one file
// per subject: spawn.cpp (new pieces and gravity), scoring.cpp, lines.cpp
// (full rows and their flash), ending.cpp, startpause.cpp, moves.cpp (keys,
// moves and turns), store.cpp (loading and saving the settings),
// scorelist.cpp (the high-score table) and menus.cpp (options and help); the
// rules these last three follow over plain data are in scores/.
//
// Places are twips in the client area below the menu bar; the cell and the
// mapping of board cells to places are in board/measures.h.
//
// The run state (welcome, ready, running, paused, clearing rows, ending) is
// not kept in a variable: it is what the window shows, the button's caption
// and tag, whether Timer1 is enabled and whether the welcome frame is shown.
#pragma once

#include "board/grid.h"
#include "game/build.h"
#include "platform/timer.h"
#include "scores/keeping.h"
#include "scores/ledger.h"
#include "scores/saver.h"

#include <QMainWindow>
#include <QPointer>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;

namespace platform {
class Announcer;
class CommandButton;
class Counter;
class FrameBox;
class KeyPreview;
class Shape;
} // namespace platform
namespace store {
class SettingsStore;
}
namespace pieces {
class PieceSprite;
}
namespace display {
class ctlGrid;
class ctlGrid2;
} // namespace display
namespace scores {
class frmScore;
}

namespace game {

// What a reset of the well is for: the end of a game shows the game-over
// panel, a new game hides it.
enum class ResetFor : std::int16_t { GameOver, NewGame };

class Form1 : public QMainWindow {
    Q_OBJECT
public:
    // Creating the window is the program's start-up: it loads the settings
    // from the store (seeding it on the first run) and shows the welcome frame.
    Form1(const Build& build, store::SettingsStore& store, QWidget* parent = nullptr);
    ~Form1() override;

    // ---- Game state ------------------------------------------------------
    QString cMas;              // name of the falling piece's sprite; empty until the first piece
    std::int16_t nMAS = 0;     // full rows found by the last lock, 0 to 4
    std::int16_t nLR = 0;      // column offset; the anchor column is nLR + 5
    std::int16_t nUD = 0;      // row counter: 16 at entry (17 for the straight piece)
    std::int16_t nUDc = 0;     // row correction of the form; the anchor row is nUD + nUDc
    std::int16_t nObjNext = 0; // type of the next piece, 1 to 7
    std::int16_t nObj = 0;     // type of the falling piece; 0 before the first piece
    std::int16_t nObjForm = 0; // rotation form of the falling piece
    std::int16_t nLevel = 0;   // 0 to 20
    std::int32_t nScore = 0;
    std::int16_t nLines = 0;
    bool nUserPre = false;   // preview option
    bool nUserFlash = false; // flash-away option
    board::Grid nGrid;
    board::RowList nFullRow {}; // rows found full by the last lock, entries 1 to 4, lowest first
    std::int16_t nFlashTick = 0;
    std::int16_t nFlashVis = 0;
    std::int16_t nEndTick = 0;
    // Final scores of the games whose end the running curtain shows, taken
    // when each game ended: a game started during the curtain cannot change them.
    std::vector<std::int32_t> aEndedScores;
    // True once a game has begun while the curtain runs. The well, the
    // panel, the button and the menu are then the new game's, and the
    // curtain goes on only to offer the ended game's score at its end.
    bool bGameUnderCurtain = false;

    // ---- Children --------------------------------------------------------
    QWidget* wClient;                 // the client area, 486 x 505 pixels
    platform::Announcer* ctlAnnounce; // tells screen readers what changes in the well
    platform::Shape* Shape1;
    platform::Shape* Shape2;
    platform::Shape* Shape3;
    platform::Shape* Shape4;
    platform::FrameBox* Frame1; // the box around the preview
    platform::FrameBox* Frame2;
    platform::FrameBox* Frame3;
    platform::FrameBox* Frame4;
    platform::FrameBox* Frame6;
    platform::Counter* lblScore;
    QLabel* lblScoreb;
    platform::Counter* lblLevel;
    QLabel* Label2;
    platform::Counter* lblLines;
    QLabel* Label1;
    platform::CommandButton* cmdStart;
    std::array<pieces::PieceSprite*, 8> aPreview {}; // ctlLineX ... ctlSX by type; entry 0 unused
    std::array<pieces::PieceSprite*, 8> aFalling {}; // ctlLine1 ... ctlS1 by type; entry 0 unused
    display::ctlGrid* ctlGrid1;
    display::ctlGrid2* ctlGrid21;
    QWidget* startFrame;
    QLabel* Label6;
    QWidget* Image1;
    QLabel* Label5;

    platform::Timer Timer1;    // gravity
    platform::Timer TimeFlash; // the blinking of full rows
    platform::Timer timeEnd;   // the end-of-game curtain

    QMenu* mnuFile;
    QAction* mnuFileNewGame;
    QAction* mnuFilePause;
    QAction* mnuFileExit;
    QMenu* mnuView;
    QAction* mnuViewScorelist;
    QMenu* mnuOptions;
    QAction* mnuOptionsSLevel;
    QAction* mnuOptionsPre;
    QAction* mnuOptionsFlash;
    QMenu* mnuHelp;
    QAction* mnuHelpAbout;

    // ---- Spawning and gravity (spawn.cpp) ----------------------------------
    void NextObj();
    void NewObj();
    void oDown();
    void Timer1_Timer();
    // The sprite named by cMas, or nullptr while cMas is empty.
    pieces::PieceSprite* fallingSprite() const;

    // ---- Scoring (scoring.cpp) -----------------------------------------------
    void SLL(std::int16_t nRows);
    // Gravity interval of a level in milliseconds; 0 for a level without one.
    static int lSpeed(int npLevel);

    // ---- Full rows (lines.cpp) -------------------------------------------------
    void LineCheck();
    void TimeFlash_Timer();

    // ---- End of a game (ending.cpp) ------------------------------------------------
    void timeEnd_Timer();

    // ---- Start, pause and reset (startpause.cpp) -----------------------------------
    void cmdStart_Click();
    void mnuFileNewGame_Click();
    void GameReset(ResetFor gos);

    // ---- Moves (moves.cpp) -----------------------------------------------------------
    // The key handler, on virtual-key codes; answers whether the key was taken.
    bool Form_KeyDown(int nKeyCode);
    void oLeft();
    void oRight();
    void ButA();
    bool GridP(std::int16_t nLRp, std::int16_t nUDP, std::int16_t nObjFormP) const;
    std::int16_t ObjLeft(std::int16_t n) const;
    std::int16_t ObjRight(std::int16_t n) const;
    void GridSet();

    // ---- Settings (store.cpp) --------------------------------------------------------
    void LoadSettings();
    // Hands the kept values to the saver, which writes them merged with what
    // the store holds (see scores/keeping.h and scores/saver.h) without
    // holding up the game; a failure is shown to the player once per cause.
    void SaveSettings();
    // The kept values as this window holds them.
    scores::Kept keptNow() const;
    // The end of the run's saving, after the window has closed: waits for
    // the last save a bounded time (see scores/saver.h). After a signal the
    // bound is the shorter one, and nothing is shown.
    scores::Saver::End finishSaving(bool bSignalled);
    // True while a save handed over has not ended: it waits for the lock,
    // is being written, or its end has not yet reached the window.
    bool isSaving() const;

    // ---- High scores (scorelist.cpp) ----------------------------------------------
    void MakeList();
    void mnuViewScorelist_Click();
    // The table window while it exists (it is made when first shown).
    scores::frmScore* scoreWindow() const;
    // True while a name-entry window is open.
    bool isNameEntryOpen() const { return bNameEntryOpen; }

    // ---- Options and help (menus.cpp) ---------------------------------------------
    void mnuOptionsSLevel_Click();
    void mnuOptionsPre_Click();
    void mnuOptionsFlash_Click();
    void mnuHelpAbout_Click();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildChildren();
    void buildMenu();
    // Moves the falling piece's sprite by whole cells, right and down.
    void moveFalling(int nCols, int nRowsDown);
    // Hides the preview of every piece type.
    void hidePreviews();
    // Takes the full rows out of the display and the board, closing the
    // gaps, scores them and brings in the next piece.
    void finishRemoval();
    // Stops a running flash with its rows uncovered; nothing is removed.
    void stopFlash();
    void lock();
    void showScoreWindow();
    void refreshScoreWindow();
    void scoresCleared();
    void offerScore(std::int32_t nScoreOffered);
    void saveEnded(const scores::SaveJob& job, const scores::SaveResult& r);
    scores::Saver::End endSaving(int nBoundMs);
    void noticeSaveFailure(const QString& cWhy);
    void noticeStore(const QString& cText);

    const Build& bBuild;
    store::SettingsStore& sStore;
    platform::KeyPreview* pKeyPreview;
    QPointer<scores::frmScore> pScore;
    bool bNameEntryOpen = false;
    std::vector<std::int32_t> aPendingScores; // final scores waiting for the open name entry
    bool bSaved = false;
    bool bEnding = false;        // the window is closing: no more windows, no notices
    bool bStoreUnusable = false; // the store is not a file: never read or written
    scores::Ledger lSaves;       // what this window changed and which of its saves have not ended
    std::unique_ptr<scores::Saver> pSaver;
    bool bSavingEnded = false; // endSaving has run: the saver's thread is gone
    QStringList aNoticed;      // the store notices shown in this run
};

} // namespace game
