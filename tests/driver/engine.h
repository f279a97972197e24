// SPDX-License-Identifier: MIT
// The driver's engine, shared by its files: the key table, the answers it
// plays, the shadow model and the session's inner state. session.cpp plays
// the events, draw.cpp draws them, modals.cpp answers the small modal
// windows, model.cpp follows each event in the model, invariants.cpp checks
// the window against the model.
#pragma once

#include "driver/driver.h"

#include "gamefixture.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <vector>

class QMessageBox;
namespace scores {
class frmLevel;
class frmScoreName;
} // namespace scores

namespace driver {

inline const QString kApp = QStringLiteral("Kelvarin_QX1");
inline const QString kStart = QStringLiteral("&START");
inline const QString kPause = QStringLiteral("&PAUSE");

// What a key does in the game, by the key table of the design.
enum class Act : std::uint8_t { None, Left, Right, Turn, Down, Enter };

struct KeyDef {
    int nKey;  // Qt::Key
    int nMods; // Qt::KeyboardModifiers
    Act act;
};

inline constexpr int kKp = Qt::KeypadModifier;

// Every key of the key table, the keypad with Num Lock on and off, and some
// keys the game leaves alone. Shift and Control do not change a key's
// meaning; Control with letters is not sent, since those are menu shortcuts.
inline constexpr std::array<KeyDef, 48> kKeys {{
    {Qt::Key_Left, 0, Act::Left},
    {Qt::Key_Up, 0, Act::Turn},
    {Qt::Key_Right, 0, Act::Right},
    {Qt::Key_Down, 0, Act::Down},
    {Qt::Key_End, kKp, Act::Left},       // keypad 1, Num Lock off
    {Qt::Key_PageDown, kKp, Act::Right}, // keypad 3, Num Lock off
    {Qt::Key_Clear, kKp, Act::Turn},     // keypad 5, Num Lock off
    {Qt::Key_Down, kKp, Act::Down},      // keypad 2, Num Lock off
    {Qt::Key_Left, kKp, Act::Left},      // keypad 4, Num Lock off
    {Qt::Key_Right, kKp, Act::Right},    // keypad 6, Num Lock off
    {Qt::Key_Up, kKp, Act::Turn},        // keypad 8, Num Lock off
    {Qt::Key_End, 0, Act::Left},
    {Qt::Key_PageDown, 0, Act::Right},
    {Qt::Key_Clear, 0, Act::Turn},
    {Qt::Key_0, kKp, Act::None}, // keypad digits, Num Lock on
    {Qt::Key_1, kKp, Act::Left},
    {Qt::Key_2, kKp, Act::Down},
    {Qt::Key_3, kKp, Act::Right},
    {Qt::Key_4, kKp, Act::None},
    {Qt::Key_5, kKp, Act::Turn},
    {Qt::Key_6, kKp, Act::None},
    {Qt::Key_7, kKp, Act::None},
    {Qt::Key_8, kKp, Act::None},
    {Qt::Key_9, kKp, Act::None},
    {Qt::Key_0, 0, Act::None}, // digits of the main keyboard
    {Qt::Key_1, 0, Act::Left},
    {Qt::Key_2, 0, Act::Down},
    {Qt::Key_3, 0, Act::Right},
    {Qt::Key_4, 0, Act::None},
    {Qt::Key_5, 0, Act::Turn},
    {Qt::Key_6, 0, Act::None},
    {Qt::Key_7, 0, Act::None},
    {Qt::Key_8, 0, Act::None},
    {Qt::Key_9, 0, Act::None},
    {Qt::Key_Return, 0, Act::Enter},
    {Qt::Key_Enter, kKp, Act::Enter},
    {Qt::Key_Left, Qt::ShiftModifier, Act::Left},
    {Qt::Key_Down, Qt::ControlModifier, Act::Down},
    {Qt::Key_A, 0, Act::None},
    {Qt::Key_Space, 0, Act::None},
    {Qt::Key_Escape, 0, Act::None},
    {Qt::Key_Home, 0, Act::None},
    {Qt::Key_F1, 0, Act::None},
    {Qt::Key_Tab, 0, Act::None},
    {Qt::Key_PageUp, 0, Act::None},
    {Qt::Key_Delete, 0, Act::None},
    {Qt::Key_Backspace, 0, Act::None},
    {Qt::Key_Home, kKp, Act::None}, // keypad 7, Num Lock off
}};

// Points for one to four rows removed at once, before the factor level + 1.
inline constexpr std::array<int, 5> kPoints {0, 40, 100, 300, 1200};

// The gravity interval of each level 0 to 20, in milliseconds.
inline constexpr std::array<int, 21> kGravity {870, 810, 785, 715, 630, 540, 430, 340, 265, 195, 170,
                                               145, 110, 70,  60,  50,  40,  30,  20,  10,  5};

// Names typed or set in the name window, with how the window is then closed.
enum class Close { Ok, Enter, Escape, CloseBox };
struct NameAnswer {
    const char* cUtf8; // nullptr: keep the offered name
    bool bTyped;       // typed key by key over the selected text, else set
    Close close;
};
inline constexpr std::array<NameAnswer, 10> kNames {{
    {nullptr, false, Close::Ok},
    {"", true, Close::Ok},
    {"Abcdefghijklmnopq", true, Close::Enter},  // 17 characters, the most that can be typed
    {"Abcdefghijklmnopqrstu", true, Close::Ok}, // 21 typed, 17 kept
    {"R&D & Co", true, Close::Ok},
    {"\xc3\x9cn\xc3\xaf\x63\xc3\xb8\x64\xc3\xa9 \xce\xa9mega", false, Close::Ok},
    {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", false, Close::CloseBox}, // a stored name may be longer
    {"Tova", true, Close::Escape},
    {"\xef\xbe\x80\xef\xbe\x9b\xef\xbd\xb3 & \xf0\x9f\x8e\xae", false, Close::Enter},
    {"&&", true, Close::CloseBox},
}};

inline constexpr std::array<const char*, 6> kStoredNames {"Your Name Here", "Mira", "", "A&B", "Zo\xc3\xab", "Q"};

class SeededRandom final : public platform::RandomSource {
public:
    explicit SeededRandom(std::uint64_t nSeed)
        : gEngine(nSeed)
    {}
    double next() override { return static_cast<double>(gEngine() >> 11) * 0x1.0p-53; }

private:
    std::mt19937_64 gEngine;
};

// Cells of the model's boards hold the type of the piece that settled there,
// 0 for a free cell, [column][row] with rows counting up from 1. There are two
// boards: what nGrid should hold and what the board display should show. They
// differ only while full rows wait to be removed: the rows are already empty
// in nGrid and still drawn on the display.
using Board = std::array<std::array<std::int8_t, 25>, 12>; // [column][row]: piece type, 0 free

struct Entry {
    QString cName;
    QString cScore;
};

inline std::int64_t valueOf(const QString& cScore)
{
    // Scores the driver stores and the game enters are digits only.
    if (cScore.isEmpty())
        return 0;
    bool bOk = false;
    const qint64 n = cScore.toLongLong(&bOk);
    return bOk ? n : 0;
}

struct Model {
    Board aGrid {};
    Board aShown {};
    bool bRemoval = false; // full rows found and not yet removed
    int nFlashTicks = 0;   // ticks of the flash so far
    int nPending = 0;      // how many of aRows the removal takes
    std::array<int, 4> aRows {};

    int nScore = 0, nLevel = 0, nLines = 0;
    int nLblScore = 0, nLblLevel = 0, nLblLines = 0;
    bool bStarted = false;

    int nStartLevel = 0;
    bool bFlash = true, bPre = true;
    QString cName;
    std::array<Entry, 5> aTable;
    bool bTableShown = false;

    std::vector<std::int32_t> aEnded; // scores of the games whose end the curtain shows
    bool bNameOpen = false;
    std::int32_t nOffered = 0;
    std::deque<std::int32_t> qWaiting;

    bool bExpectName = false, bExpectLevel = false, bExpectBox = false;
    // A game has begun while the curtain runs: the curtain is the ended
    // game's, and draws and resets nothing of the new one.
    bool bUnderCurtain = false;
};

// The window as it was just before an event.
struct Pre {
    bool bWelcome = false;
    QString cCaption, cTag;
    bool bT1 = false, bFlash = false, bEnd = false, bPauseEnabled = false;
    int nEndTick = 0;
    int nNext = 0;
    int nObj = 0, nForm = 0, nLR = 0, nUD = 0, nUDc = 0;
};

// An event being played, with the window as it was before it.
struct Frame {
    Event ev;
    Pre pre;
    bool bObserved = false;
};

inline std::uint64_t splitmix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

inline bool isTick(Kind k)
{
    return k == Kind::Tick1 || k == Kind::TickFlash || k == Kind::TickEnd;
}

struct Session::Impl : QObject {
    explicit Impl(std::uint64_t nSessionSeed);
    ~Impl() override;

    bool eventFilter(QObject* obj, QEvent* e) override;

    // Playing (session.cpp).
    void chooseStart(std::mt19937_64& g);
    void seedStore();
    std::optional<Event> nextEvent(bool bModal);
    void play(const Event& ev);
    bool possible(const Event& ev) const;
    void execute(const Event& ev);
    Pre snapshot() const;
    void paintFrame();
    void finish();
    void expectSaved(const QString& cSection, const QString& cKey, const QString& cWant);

    // Drawing the next event (draw.cpp).
    Event draw(bool bModal);
    Event drawBehindModal();
    Event drawByWeight();
    double uniform(); // in [0, 1)
    int below(int n); // 0 to n - 1
    std::optional<Event> planStep();
    void plan();
    void planBestPlace();
    void planRandomPlace();
    Event keyOf(Act act);

    // The small windows (modals.cpp).
    void onModal(QDialog* dlg);
    void checkOpened(QDialog* dlg);
    void answer(QDialog* dlg, int nArg, bool bDefault);
    void answerName(scores::frmScoreName* n, int nArg, bool bDefault);
    void answerLevel(scores::frmLevel* l, int nArg, bool bDefault);
    void answerClearScores(QMessageBox* b, int nArg, bool bDefault);

    // The model (model.cpp).
    void observe(Frame& f);
    void gravity(const Pre& p);
    void lock(const Pre& p);
    void completeRemoval(int nNext);
    void dropPending();
    void reset(bool bLevelLabel);
    void startClick(const Pre& p);
    void newGameStart();
    void newGame(const Pre& p);
    void newPiece(int nExpected);
    void offer(std::int32_t nFinal);
    void move(const Pre& p, Act act);
    void nameEntered(const QString& cName);
    bool freeAt(int nObj, int nForm, int nLR, int nRow) const;
    int rankOf(std::int64_t nScore) const;

    // The invariants (invariants.cpp).
    void check();
    void checkBoard();
    void checkDisplay();
    void checkSprite();
    void checkCounters();
    void checkTable();
    void checkState();
    void expectPiece(int nObj, int nForm, int nLR, int nUD, int nUDc, const char* cWhy);
    void fail(const QString& cCheck, const QString& cDetail);
    QString gridPicture() const;
    QString modelPicture(const Board& b) const;
    bool isGameTimer(const QObject* obj) const;

    std::uint64_t nSeed;
    std::mt19937_64 gDraw;
    SeededRandom rnd;
    store::MemoryStore store;
    const game::Build* pBuild = &game::kBuild121;
    std::unique_ptr<game::Form1> w;
    Model m;
    Figures fig;
    std::vector<Event> aLog;
    std::optional<Failure> failure;
    bool bFinished = false;
    bool bKeepLog = true;

    // Where events come from: a list to replay, or the draw.
    const std::vector<Event>* pReplay = nullptr;
    std::size_t nNext = 0;
    long nEventBudget = 0;
    long nGameBudget = 0;

    // Drawing.
    double dLateral = 8;
    int nBurst = 0;
    Kind kBurst = Kind::Tick1;
    // How the pieces of a game are steered: 0 at random, 1 each to a place
    // chosen at random, 2 the first pieces to the best place found, so that
    // rows fill and clear. Drawn again for every game.
    int nStyle = 0;
    int nGreedy = 0;        // pieces of this game still placed with care
    bool bWell = false;     // and column 10 kept free for straight pieces
    bool bWallTurn = false; // the plan ends with a turn at the place reached
    long nPlanFor = -1;     // which piece the plan is for
    int nTargetForm = 1, nTargetLR = 0, nPlanSteps = 0;

    std::vector<Frame> aFrames;
    QSet<QDialog*> sAnswering;

    // Painting: whether run() draws paints, the events since the last one,
    // and where a differing frame's pictures go.
    bool bFrames = false;
    std::vector<Event> aUnpainted;
    QString cPictureDir;
};

} // namespace driver
