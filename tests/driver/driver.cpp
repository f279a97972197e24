// The driver's engine: the list of events, the watcher that answers the small
// modal windows, the shadow model and the invariants.
//
// Cells of the model's boards hold the type of the piece that settled there,
// 0 for a free cell, [column][row] with rows counting up from 1. There are two
// boards: what nGrid should hold and what the board display should show. They
// differ only while full rows wait to be removed: the rows are already empty
// in nGrid and still drawn on the display.
#include "driver/driver.h"

#include "board/piece.h"
#include "gamefixture.h"
#include "platform/cellpainter.h"
#include "platform/colours.h"
#include "scores/frmlevel.h"
#include "scores/frmscore.h"
#include "scores/frmscorename.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <climits>
#include <deque>
#include <random>
#include <utility>

namespace driver {

namespace {

const QString kApp = QStringLiteral("Kelvarin_QX1");
const QString kStart = QStringLiteral("&START");
const QString kPause = QStringLiteral("&PAUSE");

// What a key does in the game, by the key table of the design.
enum class Act : std::uint8_t { None, Left, Right, Turn, Down, Enter };

struct KeyDef {
    int nKey;  // Qt::Key
    int nMods; // Qt::KeyboardModifiers
    Act act;
};

constexpr int kKp = Qt::KeypadModifier;

// Every key of the key table, the keypad with Num Lock on and off, and some
// keys the game leaves alone. Shift and Control do not change a key's
// meaning; Control with letters is not sent, since those are menu shortcuts.
constexpr std::array<KeyDef, 48> kKeys {{
    {Qt::Key_Left, 0, Act::Left},
    {Qt::Key_Up, 0, Act::Turn},
    {Qt::Key_Right, 0, Act::Right},
    {Qt::Key_Down, 0, Act::Down},
    {Qt::Key_End, kKp, Act::Left},      // keypad 1, Num Lock off
    {Qt::Key_PageDown, kKp, Act::Right}, // keypad 3, Num Lock off
    {Qt::Key_Clear, kKp, Act::Turn},    // keypad 5, Num Lock off
    {Qt::Key_Down, kKp, Act::Down},     // keypad 2, Num Lock off
    {Qt::Key_Left, kKp, Act::Left},     // keypad 4, Num Lock off
    {Qt::Key_Right, kKp, Act::Right},   // keypad 6, Num Lock off
    {Qt::Key_Up, kKp, Act::Turn},       // keypad 8, Num Lock off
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
constexpr std::array<int, 5> kPoints {0, 40, 100, 300, 1200};

// Names typed or set in the name window, with how the window is then closed.
enum class Close { Ok, Enter, Escape, CloseBox };
struct NameAnswer {
    const char* cUtf8; // nullptr: keep the offered name
    bool bTyped;       // typed key by key over the selected text, else set
    Close close;
};
constexpr std::array<NameAnswer, 10> kNames {{
    {nullptr, false, Close::Ok},
    {"", true, Close::Ok},
    {"Abcdefghijklmnopq", true, Close::Enter},       // 17 characters, the most that can be typed
    {"Abcdefghijklmnopqrstu", true, Close::Ok},      // 21 typed, 17 kept
    {"R&D & Co", true, Close::Ok},
    {"\xc3\x9cn\xc3\xaf\x63\xc3\xb8\x64\xc3\xa9 \xce\xa9mega", false, Close::Ok},
    {"WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", false, Close::CloseBox}, // a stored name may be longer
    {"Tova", true, Close::Escape},
    {"\xef\xbe\x80\xef\xbe\x9b\xef\xbd\xb3 & \xf0\x9f\x8e\xae", false, Close::Enter},
    {"&&", true, Close::CloseBox},
}};

constexpr std::array<const char*, 6> kStoredNames {"Your Name Here", "Mira", "", "A&B", "Zo\xc3\xab", "Q"};

class SeededRandom final : public platform::RandomSource {
public:
    explicit SeededRandom(std::uint64_t nSeed) : gEngine(nSeed) {}
    double next() override { return static_cast<double>(gEngine() >> 11) * 0x1.0p-53; }

private:
    std::mt19937_64 gEngine;
};

using Board = std::array<std::array<std::int8_t, 25>, 12>; // [column][row]: piece type, 0 free

struct Entry {
    QString cName;
    QString cScore;
};

std::int64_t valueOf(const QString& cScore)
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
    // A reset came while an animation ran on: the design lets the animation
    // finish behind the reset, so the window may show START with gravity on.
    bool bGhost = false;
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

QString boardPicture(const std::function<char(int, int)>& fCell, int nTop)
{
    QString s;
    for (int r = nTop; r >= 1; --r) {
        s += QLatin1String("\n    ");
        for (int c = 1; c <= 10; ++c)
            s += QLatin1Char(fCell(c, r));
        s += QStringLiteral(" %1").arg(r);
    }
    return s;
}

std::uint64_t splitmix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

bool isTick(Kind k)
{
    return k == Kind::Tick1 || k == Kind::TickFlash || k == Kind::TickEnd;
}

} // namespace

Figures& Figures::operator+=(const Figures& f)
{
    nEvents += f.nEvents;
    nFired += f.nFired;
    nStarted += f.nStarted;
    nEnded += f.nEnded;
    nLines += f.nLines;
    nLocks += f.nLocks;
    nModals += f.nModals;
    for (int k = 1; k <= 4; ++k)
        aClears[k] += f.aClears[k];
    nSessions += f.nSessions;
    return *this;
}

// ---- Text form of events ------------------------------------------------------

namespace {
constexpr std::array<std::pair<Kind, char>, 14> kLetters {{
    {Kind::Tick1, 't'}, {Kind::TickFlash, 'f'}, {Kind::TickEnd, 'e'}, {Kind::Key, 'k'}, {Kind::Start, 's'},
    {Kind::NewGame, 'n'}, {Kind::Pause, 'p'}, {Kind::Preview, 'P'}, {Kind::Flash, 'F'}, {Kind::Level, 'L'},
    {Kind::View, 'v'}, {Kind::CloseTable, 'c'}, {Kind::Clear, 'x'}, {Kind::Answer, 'a'},
}};

bool hasArg(Kind k)
{
    return k == Kind::Key || k == Kind::Answer;
}
} // namespace

QString encode(const std::vector<Event>& aEvents)
{
    QStringList a;
    for (std::size_t i = 0; i < aEvents.size();) {
        std::size_t j = i + 1;
        while (j < aEvents.size() && aEvents[j] == aEvents[i])
            ++j;
        const Event& e = aEvents[i];
        char ch = '?';
        for (const auto& [k, c] : kLetters)
            if (k == e.kind)
                ch = c;
        QString t = QString(QLatin1Char(ch));
        if (hasArg(e.kind))
            t += QString::number(e.nArg);
        if (j - i > 1)
            t += QLatin1Char('*') + QString::number(j - i);
        a << t;
        i = j;
    }
    return a.join(QLatin1Char(','));
}

std::optional<std::vector<Event>> decode(const QString& cText)
{
    std::vector<Event> a;
    const QStringList aTokens = cText.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& cToken : aTokens) {
        const QString t = cToken.trimmed();
        if (t.isEmpty())
            return std::nullopt;
        std::optional<Kind> kind;
        for (const auto& [k, c] : kLetters)
            if (t[0] == QLatin1Char(c))
                kind = k;
        if (!kind)
            return std::nullopt;
        const QString cRest = t.mid(1);
        const QString cArg = cRest.section(QLatin1Char('*'), 0, 0);
        const QString cCount = cRest.section(QLatin1Char('*'), 1, 1);
        Event e {*kind, 0};
        bool bOk = true;
        if (hasArg(*kind)) {
            const int n = cArg.toInt(&bOk);
            if (!bOk || n < 0 || n > 255)
                return std::nullopt;
            e.nArg = static_cast<std::uint8_t>(n);
        } else if (!cArg.isEmpty()) {
            return std::nullopt;
        }
        int nCount = 1;
        if (!cCount.isEmpty()) {
            nCount = cCount.toInt(&bOk);
            if (!bOk || nCount < 1)
                return std::nullopt;
        }
        a.insert(a.end(), static_cast<std::size_t>(nCount), e);
    }
    return a;
}

// ---- The session ---------------------------------------------------------------

struct Session::Impl : QObject {
    explicit Impl(std::uint64_t nSessionSeed);
    ~Impl() override;

    bool eventFilter(QObject* obj, QEvent* e) override;

    // Playing.
    std::optional<Event> nextEvent(bool bModal);
    Event draw(bool bModal);
    void play(const Event& ev);
    bool possible(const Event& ev) const;
    void execute(const Event& ev);
    Pre snapshot() const;
    void onModal(QDialog* dlg);
    void answer(QDialog* dlg, int nArg, bool bDefault);
    void finish();

    // The model.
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

    // The invariants.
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
    platform::MemoryStore store;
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
    int nGreedy = 0;         // pieces of this game still placed with care
    bool bWell = false;      // and column 10 kept free for straight pieces
    bool bWallTurn = false;  // the plan ends with a turn at the place reached
    long nPlanFor = -1;      // which piece the plan is for
    int nTargetForm = 1, nTargetLR = 0, nPlanSteps = 0;
    std::optional<Event> planStep();
    void plan();
    Event keyOf(Act act);

    std::vector<Frame> aFrames;
    QSet<QDialog*> sAnswering;
};

Session::Impl::Impl(std::uint64_t nSessionSeed)
    : nSeed(nSessionSeed)
    , rnd(splitmix(nSessionSeed ^ 0x51ED))
{
    std::mt19937_64 g(nSessionSeed);
    auto pick = [&](int n) { return static_cast<int>(g() % static_cast<std::uint64_t>(n)); };

    pBuild = pick(10) == 0 ? &game::kBuild12 : &game::kBuild121;
    m.nStartLevel = pick(5) < 2 ? pick(21) : 10 + pick(11);
    m.bFlash = pick(20) < 13;
    m.bPre = pick(5) != 0;
    m.cName = QString::fromUtf8(kStoredNames[static_cast<std::size_t>(pick(static_cast<int>(kStoredNames.size())))]);
    static const std::array<std::array<const char*, 8>, 4> kTables {{
        {"Vesk", "25243", "Oru", "10370", "Iba", "7200", "Dorn", "1200"},
        {"", "0", "", "0", "", "0", "", "0"},
        {"Ada", "500", "Bo", "300", "Cy", "100", "Di", "40"},
        {"Vesk", "25243", "Oru", "10370", "Iba", "007200", "", "0"},
    }};
    const auto& t = kTables[static_cast<std::size_t>(pick(4))];
    for (int k = 1; k <= 4; ++k)
        m.aTable[static_cast<std::size_t>(k)] = {QString::fromUtf8(t[static_cast<std::size_t>(2 * k - 2)]),
                                                  QString::fromUtf8(t[static_cast<std::size_t>(2 * k - 1)])};
    static const std::array<double, 6> kLateral {0, 3, 8, 8, 15, 25};
    dLateral = kLateral[static_cast<std::size_t>(pick(6))];
    nStyle = pick(20) < 10 ? 0 : pick(8) < 2 ? 1 : 2;
    gDraw.seed(g());

    store.write(kApp, QStringLiteral("Startup"), QStringLiteral("First"), QStringLiteral("No"));
    store.write(kApp, QStringLiteral("Startup"), QStringLiteral("Level"), QString::number(m.nStartLevel));
    store.write(kApp, QStringLiteral("Startup"), QStringLiteral("Flash"), m.bFlash ? QStringLiteral("True") : QStringLiteral("False"));
    store.write(kApp, QStringLiteral("Startup"), QStringLiteral("Pre"), m.bPre ? QStringLiteral("True") : QStringLiteral("False"));
    store.write(kApp, QStringLiteral("Startup"), QStringLiteral("Name"), m.cName);
    for (int k = 1; k <= 4; ++k) {
        store.write(kApp, QStringLiteral("List"), QStringLiteral("N%1").arg(k), m.aTable[static_cast<std::size_t>(k)].cName);
        store.write(kApp, QStringLiteral("List"), QStringLiteral("S%1").arg(k), m.aTable[static_cast<std::size_t>(k)].cScore);
    }
    m.nLblLevel = m.nStartLevel;

    util::setRandomSource(&rnd);
    w = std::make_unique<game::Form1>(*pBuild, store);
    // The game's own timers never fire here: the driver ticks them itself, so
    // that a run depends on nothing but its seed and its events.
    qApp->installEventFilter(this);
    w->show();
    fig.nSessions = 1;
    check();
}

Session::Impl::~Impl()
{
    qApp->removeEventFilter(this);
    w.reset();
    util::setRandomSource(nullptr);
}

bool Session::Impl::isGameTimer(const QObject* obj) const
{
    return obj && (obj == &w->Timer1 || obj == &w->TimeFlash || obj == &w->timeEnd);
}

bool Session::Impl::eventFilter(QObject* obj, QEvent* e)
{
    // A game timer's ticks come as timer events to the timer itself or as
    // socket events to the notifier of its kernel timer, a child of it.
    if (w && ((e->type() == QEvent::Timer && isGameTimer(obj)) || (e->type() == QEvent::SockAct && isGameTimer(obj->parent()))))
        return true;
    if (e->type() == QEvent::Show && obj->isWidgetType()) {
        auto* dlg = qobject_cast<QDialog*>(obj);
        if (dlg && dlg->isModal() && !sAnswering.contains(dlg)) {
            sAnswering.insert(dlg);
            QPointer<QDialog> p(dlg);
            QTimer::singleShot(0, dlg, [this, p] {
                if (p)
                    onModal(p);
            });
        }
    }
    return false;
}

std::optional<Event> Session::Impl::nextEvent(bool bModal)
{
    if (failure)
        return std::nullopt;
    if (pReplay) {
        if (nNext >= pReplay->size())
            return std::nullopt;
        ++fig.nEvents;
        return (*pReplay)[nNext++];
    }
    if (fig.nEvents >= nEventBudget || fig.nEnded >= nGameBudget)
        return std::nullopt;
    const Event e = draw(bModal);
    if (bKeepLog)
        aLog.push_back(e);
    ++fig.nEvents;
    return e;
}

Event Session::Impl::draw(bool bModal)
{
    std::uniform_real_distribution<double> u(0.0, 1.0);
    auto below = [&](int n) { return static_cast<std::uint8_t>(gDraw() % static_cast<std::uint64_t>(n)); };
    const bool t1 = w->Timer1.isActive(), tf = w->TimeFlash.isActive(), te = w->timeEnd.isActive();

    if (bModal) {
        // The game runs on behind a small window: ticks come, keys do not.
        if (u(gDraw) < 0.7 || (!t1 && !tf && !te))
            return {Kind::Answer, below(256)};
        if (t1 && (u(gDraw) < 0.7 || (!tf && !te)))
            return {Kind::Tick1};
        return {tf ? Kind::TickFlash : Kind::TickEnd};
    }
    if (nBurst > 0) {
        --nBurst;
        return {kBurst};
    }

    if (nStyle != 0 && w->Timer1.isEnabled() && w->fallingSprite() && !w->fallingSprite()->isHidden()
        && u(gDraw) < 0.85) {
        if (const std::optional<Event> e = planStep())
            return *e;
    }

    const QString rs = fixture::runState(*w);
    const bool bWaiting = rs == QLatin1String("Welcome") || rs == QLatin1String("Ready")
                          || rs == QLatin1String("Paused") || rs == QLatin1String("Ending (reset)");
    const bool bTable = w->scoreWindow() && w->scoreWindow()->isVisible();

    struct Choice {
        double dWeight;
        int nWhat;
    };
    std::array<Choice, 20> a {};
    std::size_t n = 0;
    auto add = [&](double d, int nWhat) {
        if (d > 0)
            a[n++] = {d, nWhat};
    };
    add(t1 ? 30 : 0, 0);
    add(tf ? 40 : 0, 1);
    add(te ? 40 : 0, 2);
    add(w->Timer1.isEnabled() ? 28 : 1, 3);  // a down key
    add(dLateral, 4);                        // left, right or turn
    add(bWaiting ? 30 : 1.2, 5);             // START/PAUSE
    add(bWaiting ? 6 : 0.6, 6);              // Enter
    add(rs == QLatin1String("Paused") || rs == QLatin1String("Ready") ? 1.5 : 0.25, 7);
    add(0.6, 8);                             // File > Pause
    add(0.8, 9);                             // a key the game leaves alone
    add(0.2, 10);
    add(0.25, 11);
    add(0.15, 12);
    add(0.1, 13);
    add(bTable ? 0.4 : 0, 14);
    add(bTable ? 0.08 : 0, 15);
    double dSum = 0;
    for (std::size_t i = 0; i < n; ++i)
        dSum += a[i].dWeight;
    double x = u(gDraw) * dSum;
    int nWhat = a[n - 1].nWhat;
    for (std::size_t i = 0; i < n; ++i) {
        if (x < a[i].dWeight) {
            nWhat = a[i].nWhat;
            break;
        }
        x -= a[i].dWeight;
    }

    auto tick = [&](Kind k, double dBurst, int nMax) {
        if (u(gDraw) < dBurst) {
            kBurst = k;
            nBurst = 1 + below(nMax);
        }
        return Event {k};
    };
    switch (nWhat) {
    case 0: return tick(Kind::Tick1, 0.1, 20);
    case 1: return tick(Kind::TickFlash, 0.2, 8);
    case 2: return tick(Kind::TickEnd, 0.3, 40);
    case 3: return keyOf(Act::Down);
    case 4: {
        const int k = below(5);
        return keyOf(k < 2 ? Act::Left : k < 4 ? Act::Right : Act::Turn);
    }
    case 5: return {Kind::Start};
    case 6: return keyOf(Act::Enter);
    case 7: return {Kind::NewGame};
    case 8: return {Kind::Pause};
    case 9: return keyOf(Act::None);
    case 10: return {Kind::Preview};
    case 11: return {Kind::Flash};
    case 12: return {Kind::Level};
    case 13: return {Kind::View};
    case 14: return {Kind::CloseTable};
    default: return {Kind::Clear};
    }
}

Event Session::Impl::keyOf(Act act)
{
    std::array<std::uint8_t, kKeys.size()> aMatch {};
    int nMatch = 0;
    for (std::size_t i = 0; i < kKeys.size(); ++i)
        if (kKeys[i].act == act)
            aMatch[static_cast<std::size_t>(nMatch++)] = static_cast<std::uint8_t>(i);
    return Event {Kind::Key, aMatch[gDraw() % static_cast<std::uint64_t>(nMatch)]};
}

std::optional<Event> Session::Impl::planStep()
{
    const long nPiece = fig.nLocks + fig.nStarted;
    if (nPiece != nPlanFor) {
        nPlanFor = nPiece;
        nPlanSteps = 0;
        plan();
    }
    if (nPlanSteps >= 12)
        return std::nullopt;
    if (w->nObjForm != nTargetForm) {
        ++nPlanSteps;
        return keyOf(Act::Turn);
    }
    if (w->nLR != nTargetLR) {
        ++nPlanSteps;
        return keyOf(w->nLR < nTargetLR ? Act::Right : Act::Left);
    }
    if (bWallTurn) {
        bWallTurn = false;
        nPlanSteps = 12;
        return keyOf(Act::Turn);
    }
    return gDraw() % 2 ? keyOf(Act::Down) : Event {Kind::Tick1};
}

void Session::Impl::plan()
{
    const int nObj = w->nObj;
    const int nForms = std::max(1, board::formCount(nObj));
    nTargetForm = w->nObjForm;
    nTargetLR = w->nLR;
    bWallTurn = false;
    if (nStyle == 2 && nGreedy > 0) {
        --nGreedy;
        // The place that leaves the well lowest, with the fewest holes: the
        // usual weights of a simple placing player.
        double dBest = -1e9;
        for (int f = 1; f <= nForms; ++f)
            for (int lr = -5; lr <= 6; ++lr) {
                int nRow = w->nUD + board::formUDc(nObj, f);
                if (!freeAt(nObj, f, lr, nRow))
                    continue;
                while (nRow > 1 && freeAt(nObj, f, lr, nRow - 1))
                    --nRow;
                Board b = m.aGrid;
                board::forEachCell(nObj, f, lr, nRow, [&](int c, int r) { b[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = 1; });
                int nCleared = 0, nHoles = 0, nHeights = 0, nBumps = 0, nPrev = -1;
                for (int r = 1; r <= 24; ++r) {
                    bool bFull = true;
                    for (int c = 1; c <= 10; ++c)
                        bFull = bFull && b[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] != 0;
                    nCleared += bFull ? 1 : 0;
                }
                for (int c = 1; c <= (bWell ? 9 : 10); ++c) {
                    int h = 0;
                    for (int r = 24; r >= 1 && h == 0; --r)
                        if (b[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] != 0)
                            h = r;
                    for (int r = 1; r < h; ++r)
                        nHoles += b[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] == 0 ? 1 : 0;
                    nHeights += h;
                    if (nPrev >= 0)
                        nBumps += std::abs(h - nPrev);
                    nPrev = h;
                }
                double d = -0.51 * nHeights + 0.76 * nCleared * 10 - 0.36 * nHoles - 0.18 * nBumps;
                if (bWell) {
                    // Keep the last column free and fill it with straight
                    // pieces, for clears of three and four rows.
                    bool bInWell = false;
                    board::forEachCell(nObj, f, lr, nRow, [&](int c, int) { bInWell = bInWell || c == 10; });
                    if (bInWell && (nCleared < 3 || !(nObj == 1 && f == 2)))
                        d -= 25;
                    if (nCleared >= 3)
                        d += 60.0 * nCleared;
                }
                if (d > dBest) {
                    dBest = d;
                    nTargetForm = f;
                    nTargetLR = lr;
                }
            }
        return;
    }
    if (nStyle == 1 || nStyle == 2) {
        // A form and a place in the well for it, at random.
        const int f = 1 + static_cast<int>(gDraw() % static_cast<std::uint64_t>(nForms));
        std::vector<int> aLR;
        for (int lr = -5; lr <= 6; ++lr) {
            bool bInside = board::pieceForm(nObj, f) != nullptr;
            board::forEachCell(nObj, f, lr, 5, [&](int c, int) { bInside = bInside && c >= 1 && c <= 10; });
            if (bInside)
                aLR.push_back(lr);
        }
        if (!aLR.empty()) {
            nTargetForm = f;
            // Often against a wall, where moves and turns meet the margins.
            const std::uint64_t x = gDraw() % 5;
            nTargetLR = x == 0 ? aLR.front() : x == 1 ? aLR.back() : aLR[gDraw() % aLR.size()];
            bWallTurn = gDraw() % 3 == 0;
        }
    }
}

bool Session::Impl::possible(const Event& ev) const
{
    switch (ev.kind) {
    case Kind::Tick1: return w->Timer1.isActive();
    case Kind::TickFlash: return w->TimeFlash.isActive();
    case Kind::TickEnd: return w->timeEnd.isActive();
    case Kind::Key: return ev.nArg < kKeys.size();
    case Kind::CloseTable: return w->scoreWindow() && w->scoreWindow()->isVisible();
    case Kind::Clear:
        return w->scoreWindow() && w->scoreWindow()->isVisible() && w->scoreWindow()->clearScoresCommand;
    case Kind::Answer: return false; // no small window is open
    default: return true;
    }
}

Pre Session::Impl::snapshot() const
{
    Pre p;
    p.bWelcome = !w->startFrame->isHidden();
    p.cCaption = w->cmdStart->text();
    p.cTag = w->cmdStart->Tag;
    p.bT1 = w->Timer1.isEnabled();
    p.bFlash = w->TimeFlash.isEnabled();
    p.bEnd = w->timeEnd.isEnabled();
    p.bPauseEnabled = w->mnuFilePause->isEnabled();
    p.nEndTick = w->nEndTick;
    p.nNext = w->nObjNext;
    p.nObj = w->nObj;
    p.nForm = w->nObjForm;
    p.nLR = w->nLR;
    p.nUD = w->nUD;
    p.nUDc = w->nUDc;
    return p;
}

void Session::Impl::play(const Event& ev)
{
    if (!possible(ev))
        return;
    ++fig.nFired;
    aFrames.push_back({ev, snapshot(), false});
    execute(ev);
    static const bool bTrace = qEnvironmentVariableIsSet("KQ_DRIVER_TRACE");
    if (bTrace)
        qInfo("trace %ld %s: %s T1 %d TF %d TE %d nMAS %d tick %d flash %d rows %d %d", fig.nEvents - 1, qPrintable(encode({ev})),
              qPrintable(fixture::runState(*w)), w->Timer1.isEnabled(), w->TimeFlash.isEnabled(), w->timeEnd.isEnabled(), w->nMAS,
              w->nFlashTick, w->nUserFlash, w->nFullRow[1], w->nFullRow[2]);
    Frame f = aFrames.back();
    aFrames.pop_back();
    if (!f.bObserved)
        observe(f);
    else
        check();
    if (m.bExpectName)
        fail(QStringLiteral("name window"), QStringLiteral("a score of %1 reaches the table and no name window opened").arg(m.nOffered));
    if (m.bExpectLevel)
        fail(QStringLiteral("level window"), QStringLiteral("Starting Level... opened no window"));
    if (m.bExpectBox)
        fail(QStringLiteral("clear scores"), QStringLiteral("Clear Scores asked nothing"));
}

void Session::Impl::execute(const Event& ev)
{
    switch (ev.kind) {
    case Kind::Tick1: Q_EMIT w->Timer1.tick(); break;
    case Kind::TickFlash: Q_EMIT w->TimeFlash.tick(); break;
    case Kind::TickEnd: Q_EMIT w->timeEnd.tick(); break;
    case Kind::Key: {
        // Keys go where the player's keys go: to the widget with the focus,
        // when it is in the main window, else to the well.
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != w.get())
            target = w->wClient;
        const KeyDef& k = kKeys[ev.nArg];
        QTest::keyClick(target, static_cast<Qt::Key>(k.nKey), Qt::KeyboardModifiers(k.nMods));
        break;
    }
    case Kind::Start: w->cmdStart->click(); break;
    case Kind::NewGame: w->mnuFileNewGame->trigger(); break;
    case Kind::Pause: w->mnuFilePause->trigger(); break;
    case Kind::Preview: w->mnuOptionsPre->trigger(); break;
    case Kind::Flash: w->mnuOptionsFlash->trigger(); break;
    case Kind::Level: w->mnuOptionsSLevel->trigger(); break;
    case Kind::View: w->mnuViewScorelist->trigger(); break;
    case Kind::CloseTable: w->scoreWindow()->cmdStart->click(); break;
    case Kind::Clear: w->scoreWindow()->clearScoresCommand->click(); break;
    case Kind::Answer: break;
    }
}

void Session::Impl::onModal(QDialog* dlg)
{
    if (!dlg->isVisible()) {
        sAnswering.remove(dlg);
        return;
    }
    ++fig.nModals;
    if (aFrames.empty()) {
        fail(QStringLiteral("modal"), QStringLiteral("%1 opened outside any event").arg(dlg->objectName()));
    } else if (!aFrames.back().bObserved) {
        // The event that opened the window has done its part: see it now.
        observe(aFrames.back());
    } else {
        check();
    }

    if (auto* n = qobject_cast<scores::frmScoreName*>(dlg)) {
        if (!m.bExpectName)
            fail(QStringLiteral("name window"), QStringLiteral("opened though no score reaches the table"));
        m.bExpectName = false;
        if (n->Text2->text() != m.cName)
            fail(QStringLiteral("name window"),
                 QStringLiteral("offers \"%1\", expected the last name \"%2\"").arg(n->Text2->text(), m.cName));
    } else if (auto* l = qobject_cast<scores::frmLevel*>(dlg)) {
        if (!m.bExpectLevel)
            fail(QStringLiteral("level window"), QStringLiteral("opened unasked"));
        m.bExpectLevel = false;
        const QList<QListWidgetItem*> aSel = l->List1->selectedItems();
        const int nSel = aSel.isEmpty() ? -1 : l->List1->row(aSel.front());
        const int nWant = m.nStartLevel <= 15 ? m.nStartLevel : -1;
        if (nSel != nWant)
            fail(QStringLiteral("level window"),
                 QStringLiteral("opens with row %1 selected, expected %2").arg(nSel).arg(nWant));
    } else if (qobject_cast<QMessageBox*>(dlg)) {
        if (!m.bExpectBox)
            fail(QStringLiteral("clear scores"), QStringLiteral("a message box opened unasked"));
        m.bExpectBox = false;
    } else {
        fail(QStringLiteral("modal"), QStringLiteral("unknown window %1").arg(dlg->objectName()));
    }

    for (;;) {
        const std::optional<Event> e = nextEvent(true);
        if (!e)
            break;
        if (e->kind == Kind::Answer) {
            answer(dlg, e->nArg, false);
            return;
        }
        // The small window is modal: only the timers reach the game.
        if (isTick(e->kind))
            play(*e);
    }
    answer(dlg, 0, true);
}

void Session::Impl::answer(QDialog* dlg, int nArg, bool bDefault)
{
    QPointer<QDialog> p(dlg);
    sAnswering.remove(dlg);
    if (auto* n = qobject_cast<scores::frmScoreName*>(dlg)) {
        const NameAnswer& a = kNames[bDefault ? 0 : static_cast<std::size_t>(nArg) % kNames.size()];
        QString cExpected = n->Text2->text();
        if (a.cUtf8) {
            const QString cName = QString::fromUtf8(a.cUtf8);
            n->Text2->selectAll();
            if (!a.bTyped) {
                n->Text2->setText(cName);
                cExpected = cName;
            } else if (cName.isEmpty()) {
                QTest::keyClick(n->Text2, Qt::Key_Delete);
                cExpected.clear();
            } else {
                QTest::keyClicks(n->Text2, cName);
                cExpected = cName.left(scores::ctlNameBox::nMaxTyped);
            }
        }
        switch (a.close) {
        case Close::Ok: n->cmdStart->click(); break;
        case Close::Enter: QTest::keyClick(n->Text2, Qt::Key_Return); break;
        case Close::Escape: QTest::keyClick(n->Text2, Qt::Key_Escape); break;
        case Close::CloseBox: n->close(); break;
        }
        nameEntered(cExpected);
    } else if (auto* l = qobject_cast<scores::frmLevel*>(dlg)) {
        const int k = bDefault ? 17 : nArg % 19;
        if (k <= 15) {
            l->List1->setCurrentRow(k);
            l->cmdStart->click();
            m.nStartLevel = k;
        } else if (k == 16) {
            l->List1->clearSelection();
            l->cmdStart->click();
            m.nStartLevel = 0;
        } else {
            l->List1->setCurrentRow((nArg * 7) % 16);
            if (k == 17)
                l->close();
            else
                QTest::keyClick(l->List1, Qt::Key_Escape);
        }
    } else if (auto* b = qobject_cast<QMessageBox*>(dlg)) {
        if (!bDefault && nArg % 2 == 1) {
            b->button(QMessageBox::Yes)->click();
            for (int k = 1; k <= 4; ++k)
                m.aTable[static_cast<std::size_t>(k)] = {QString(), QStringLiteral("0")};
        } else {
            b->button(QMessageBox::No)->click();
        }
    }
    if (p && p->isVisible()) {
        fail(QStringLiteral("modal"), QStringLiteral("%1 stayed open after its answer").arg(p->objectName()));
        p->done(QDialog::Rejected);
    }
}

void Session::Impl::finish()
{
    if (bFinished)
        return;
    bFinished = true;
    if (failure)
        return;
    w->close();
    // What the window wrote on closing is what the run left in memory.
    auto expect = [&](const QString& cSection, const QString& cKey, const QString& cWant) {
        const QString cGot = store.read(kApp, cSection, cKey);
        if (cGot != cWant)
            fail(QStringLiteral("saved settings"),
                 QStringLiteral("%1/%2 saved as \"%3\", expected \"%4\"").arg(cSection, cKey, cGot, cWant));
    };
    expect(QStringLiteral("Startup"), QStringLiteral("Level"), QString::number(m.nStartLevel));
    expect(QStringLiteral("Startup"), QStringLiteral("Flash"), m.bFlash ? QStringLiteral("True") : QStringLiteral("False"));
    expect(QStringLiteral("Startup"), QStringLiteral("Pre"), m.bPre ? QStringLiteral("True") : QStringLiteral("False"));
    expect(QStringLiteral("Startup"), QStringLiteral("Name"), m.cName);
    for (int k = 1; k <= 4; ++k) {
        expect(QStringLiteral("List"), QStringLiteral("N%1").arg(k), m.aTable[static_cast<std::size_t>(k)].cName);
        expect(QStringLiteral("List"), QStringLiteral("S%1").arg(k), m.aTable[static_cast<std::size_t>(k)].cScore);
    }
}

// ---- The model -------------------------------------------------------------------

void Session::Impl::observe(Frame& f)
{
    f.bObserved = true;
    const Pre& p = f.pre;
    switch (f.ev.kind) {
    case Kind::Tick1: gravity(p); break;
    case Kind::TickFlash: {
        // The flash ends on its eighth tick, or on the first tick after the
        // option was switched off; either way its timer stops. Until then
        // the rows are covered after the odd ticks and uncovered after the
        // even ones.
        ++m.nFlashTicks;
        const bool bEnds = !m.bFlash || m.nFlashTicks == 8;
        if (bEnds == w->TimeFlash.isEnabled())
            fail(QStringLiteral("flash"), QStringLiteral("after tick %1 with the flash option %2 the flash %3")
                                              .arg(m.nFlashTicks).arg(m.bFlash ? "on" : "off")
                                              .arg(bEnds ? "goes on" : "has ended"));
        if (!w->timeEnd.isEnabled())
            for (int k = 0; k < m.nPending; ++k)
                for (int c = 1; c <= 10; ++c)
                    if (m.aRows[static_cast<std::size_t>(k)] <= 20
                        && w->ctlGrid21->cell(c, m.aRows[static_cast<std::size_t>(k)]).bShown != (!bEnds && m.nFlashTicks % 2 == 1))
                        fail(QStringLiteral("flash"), QStringLiteral("after tick %1 row %2 is %3")
                                                          .arg(m.nFlashTicks).arg(m.aRows[static_cast<std::size_t>(k)])
                                                          .arg(w->ctlGrid21->cell(c, m.aRows[static_cast<std::size_t>(k)]).bShown ? "covered" : "uncovered"));
        if (!w->TimeFlash.isEnabled()) {
            if (!m.bRemoval)
                fail(QStringLiteral("flash"), QStringLiteral("a flash ended with no rows waiting"));
            completeRemoval(p.nNext);
        }
        break;
    }
    case Kind::TickEnd:
        if (p.nEndTick == 20)
            reset(false);
        if (p.nEndTick == 40) {
            ++fig.nEnded;
            const std::vector<std::int32_t> a = std::exchange(m.aEnded, {});
            for (const std::int32_t s : a)
                offer(s);
        }
        break;
    case Kind::Key: {
        const Act act = kKeys[f.ev.nArg].act;
        if (act == Act::Left || act == Act::Right || act == Act::Turn)
            move(p, act);
        else if (act == Act::Down && p.bT1)
            gravity(p);
        else if (act == Act::Enter)
            startClick(p);
        else
            expectPiece(p.nObj, p.nForm, p.nLR, p.nUD, p.nUDc, "a key the game leaves alone");
        break;
    }
    case Kind::Start: startClick(p); break;
    case Kind::NewGame: newGame(p); break;
    case Kind::Pause:
        if (p.bPauseEnabled)
            startClick(p);
        break;
    case Kind::Preview: m.bPre = !m.bPre; break;
    case Kind::Flash: m.bFlash = !m.bFlash; break;
    case Kind::Level: m.bExpectLevel = true; break;
    case Kind::View: m.bTableShown = true; break;
    case Kind::CloseTable: m.bTableShown = false; break;
    case Kind::Clear: m.bExpectBox = true; break;
    case Kind::Answer: break;
    }

    check();
}

bool Session::Impl::freeAt(int nObj, int nForm, int nLR, int nRow) const
{
    bool bFree = board::pieceForm(nObj, nForm) != nullptr;
    board::forEachCell(nObj, nForm, nLR, nRow, [&](int c, int r) {
        bFree = bFree && c >= 1 && c <= 10 && r >= 1 && r <= 24 && m.aGrid[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] == 0;
    });
    return bFree;
}

void Session::Impl::gravity(const Pre& p)
{
    const int nRow = p.nUD + p.nUDc;
    if (nRow > 1 && freeAt(p.nObj, p.nForm, p.nLR, nRow - 1)) {
        expectPiece(p.nObj, p.nForm, p.nLR, p.nUD - 1, p.nUDc, "a step down onto free cells");
        return;
    }
    lock(p);
}

void Session::Impl::lock(const Pre& p)
{
    ++fig.nLocks;
    const auto t = static_cast<std::int8_t>(p.nObj);
    board::forEachCell(p.nObj, p.nForm, p.nLR, p.nUD + p.nUDc, [&](int c, int r) {
        if (c < 1 || c > 10 || r < 1 || r > 24 || m.aGrid[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] != 0) {
            fail(QStringLiteral("lock"), QStringLiteral("piece %1 locks onto cell (%2, %3), which is not free").arg(p.nObj).arg(c).arg(r));
            return;
        }
        m.aGrid[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = t;
        m.aShown[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] = t;
    });
    // Gravity is off while rows blink, and a new game stops a flash that a
    // reset let run on: no piece can lock now.
    if (m.bRemoval)
        fail(QStringLiteral("flash"), QStringLiteral("piece %1 locks while rows blink").arg(p.nObj));
    std::array<int, 4> aFull {};
    int nFull = 0;
    for (int r = 1; r <= 24; ++r) {
        bool bFull = true;
        for (int c = 1; c <= 10; ++c)
            bFull = bFull && m.aGrid[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] != 0;
        if (!bFull)
            continue;
        for (std::size_t c = 1; c <= 10; ++c)
            m.aGrid[c][static_cast<std::size_t>(r)] = 0;
        if (nFull < 4)
            aFull[static_cast<std::size_t>(nFull++)] = r;
    }
    if (nFull == 0) {
        newPiece(p.nNext);
        return;
    }
    m.aRows = aFull;
    m.nPending = nFull;
    m.bRemoval = true;
    m.nFlashTicks = 0;
    if (!m.bFlash)
        completeRemoval(p.nNext);
}

void Session::Impl::dropPending()
{
    // Every row of the list goes, in one step; the rows above close the gaps.
    const int n = m.nPending;
    auto drop = [&](Board& b) {
        for (std::size_t c = 1; c <= 10; ++c) {
            std::array<std::int8_t, 25> aKept {};
            std::size_t nTo = 1;
            for (int r = 1; r <= 24; ++r) {
                bool bGone = false;
                for (int k = 0; k < n; ++k)
                    bGone = bGone || m.aRows[static_cast<std::size_t>(k)] == r;
                if (!bGone)
                    aKept[nTo++] = b[c][static_cast<std::size_t>(r)];
            }
            b[c] = aKept;
        }
    };
    drop(m.aGrid);
    drop(m.aShown);
}

void Session::Impl::completeRemoval(int nNext)
{
    const int n = m.nPending;
    dropPending();
    if (n >= 1 && n <= 4)
        m.nScore += kPoints[static_cast<std::size_t>(n)] * (m.nLevel + 1);
    m.nLines += n;
    if (m.nLines >= 0 && m.nLines <= 209 && m.nStartLevel < m.nLines / 10)
        m.nLevel = m.nLines / 10;
    m.nLblScore = m.nScore;
    m.nLblLevel = m.nLevel;
    m.nLblLines = m.nLines;
    fig.nLines += n;
    if (n >= 1 && n <= 4)
        ++fig.aClears[n];
    m.bRemoval = false;
    m.nPending = 0;
    newPiece(nNext);
}

void Session::Impl::reset(bool bLevelLabel)
{
    m.aGrid = {};
    m.aShown = {};
    if (bLevelLabel)
        m.nLblLevel = m.nStartLevel;
}

void Session::Impl::newGameStart()
{
    // A flash still running belongs to the game before: a new game ends it,
    // its rows taken off the display and out of the board, and scores nothing.
    if (m.bRemoval) {
        dropPending();
        m.nPending = 0;
        m.bRemoval = false;
    }
    // The first piece comes before the counters are set, so a well still
    // full from before ends the game with the old score.
    newPiece(0);
    m.nScore = 0;
    m.nLines = 0;
    m.nLevel = m.nStartLevel;
    m.nLblScore = 0;
    m.nLblLevel = m.nLevel;
    m.nLblLines = 0;
    m.bStarted = true;
    ++fig.nStarted;
    nStyle = gDraw() % 2 == 0 ? 0 : gDraw() % 4 == 0 ? 1 : 2;
    nGreedy = 30 + static_cast<int>(gDraw() % 60);
    bWell = gDraw() % 2 == 0;
}

void Session::Impl::startClick(const Pre& p)
{
    if (p.bWelcome) {
        reset(true);
        newGameStart();
    } else if (p.cCaption == kStart) {
        if (p.cTag != QLatin1String("114"))
            newGameStart();
        else
            gravity(p); // a paused game goes on with one step at once
    }
    // With the caption "&PAUSE" a click pauses, or does nothing while gravity
    // is off; neither touches the model.
}

void Session::Impl::newGame(const Pre& p)
{
    if (p.cCaption == kStart)
        startClick(p);
    reset(true);
    if (w->TimeFlash.isEnabled() || w->timeEnd.isEnabled())
        m.bGhost = true;
}

int Session::Impl::rankOf(std::int64_t nScore) const
{
    for (int i = 1; i <= 4; ++i)
        if (nScore >= valueOf(m.aTable[static_cast<std::size_t>(i)].cScore))
            return i;
    return 0;
}

void Session::Impl::newPiece(int nExpected)
{
    // The piece that enters is the one the preview announced, except the
    // first of a game, which is drawn just before it enters.
    const int t = w->nObj;
    if (nExpected != 0 && t != nExpected)
        fail(QStringLiteral("next piece"), QStringLiteral("type %1 entered, the next piece was %2").arg(t).arg(nExpected));
    const int nRow = t == 1 ? 17 : 16;
    bool bBlocked = false;
    board::forEachCell(t, 1, 0, nRow, [&](int c, int r) {
        bBlocked = bBlocked || m.aGrid[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)] != 0;
    });
    expectPiece(t, 1, 0, nRow, 0, "a new piece");
    if (bBlocked)
        m.aEnded.push_back(m.nScore);
}

void Session::Impl::offer(std::int32_t nFinal)
{
    if (pBuild->bZeroNeverEnters && nFinal == 0)
        return;
    if (rankOf(nFinal) == 0)
        return;
    if (m.bNameOpen) {
        m.qWaiting.push_back(nFinal);
        return;
    }
    m.bNameOpen = true;
    m.bExpectName = true;
    m.nOffered = nFinal;
}

void Session::Impl::nameEntered(const QString& cName)
{
    m.cName = cName;
    if (const int i = rankOf(m.nOffered); i != 0) {
        for (int j = 4; j > i; --j)
            m.aTable[static_cast<std::size_t>(j)] = m.aTable[static_cast<std::size_t>(j - 1)];
        m.aTable[static_cast<std::size_t>(i)] = {cName, QString::number(m.nOffered)};
    }
    m.bTableShown = true;
    m.bNameOpen = false;
    // Scores that came while the name was typed are offered now, in order;
    // one that no longer reaches the table is dropped and the next one tried.
    while (!m.qWaiting.empty()) {
        const std::int32_t s = m.qWaiting.front();
        m.qWaiting.pop_front();
        if ((pBuild->bZeroNeverEnters && s == 0) || rankOf(s) == 0)
            continue;
        m.bNameOpen = true;
        m.bExpectName = true;
        m.nOffered = s;
        break;
    }
}

void Session::Impl::move(const Pre& p, Act act)
{
    int nLR = p.nLR, nForm = p.nForm, nUDc = p.nUDc;
    if (p.nObj >= 1 && p.nObj <= 7) {
        // A move or turn goes through exactly when the piece's cells in the
        // new place lie inside the well and are free.
        if (act == Act::Left && freeAt(p.nObj, nForm, nLR - 1, p.nUD + nUDc))
            nLR -= 1;
        if (act == Act::Right && freeAt(p.nObj, nForm, nLR + 1, p.nUD + nUDc))
            nLR += 1;
        if (act == Act::Turn) {
            const int nForms = board::formCount(p.nObj);
            const int nNew = nForms == 2 ? (nForm == 1 ? 2 : 1) : nForms == 4 ? (nForm == 4 ? 1 : nForm + 1) : nForm;
            const int nNewUDc = board::formUDc(p.nObj, nNew);
            if (freeAt(p.nObj, nNew, nLR, p.nUD + nNewUDc)) {
                nForm = nNew;
                nUDc = nNewUDc;
            }
        }
    }
    expectPiece(p.nObj, nForm, nLR, p.nUD, nUDc, act == Act::Turn ? "a turn" : "a move sideways");
}

// ---- The invariants -------------------------------------------------------------

void Session::Impl::fail(const QString& cCheck, const QString& cDetail)
{
    if (failure)
        return;
    failure = Failure {cCheck, cDetail, static_cast<std::size_t>(std::max(0L, fig.nEvents - 1))};
}

QString Session::Impl::gridPicture() const
{
    return boardPicture([&](int c, int r) { return w->nGrid.at(c, r) == 2 ? '#' : '.'; }, 20);
}

QString Session::Impl::modelPicture(const Board& b) const
{
    return boardPicture(
        [&](int c, int r) {
            const int t = b[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            return t == 0 ? '.' : static_cast<char>('0' + t);
        },
        20);
}

void Session::Impl::expectPiece(int nObj, int nForm, int nLR, int nUD, int nUDc, const char* cWhy)
{
    if (w->nObj != nObj || w->nObjForm != nForm || w->nLR != nLR || w->nUD != nUD || w->nUDc != nUDc)
        fail(QStringLiteral("piece"),
             QStringLiteral("after %1: type %2 form %3 nLR %4 nUD %5 nUDc %6, expected type %7 form %8 nLR %9 nUD %10 nUDc %11")
                 .arg(QString::fromLatin1(cWhy))
                 .arg(w->nObj).arg(w->nObjForm).arg(w->nLR).arg(w->nUD).arg(w->nUDc)
                 .arg(nObj).arg(nForm).arg(nLR).arg(nUD).arg(nUDc));
}

void Session::Impl::check()
{
    if (failure)
        return;
    checkBoard();
    checkDisplay();
    checkSprite();
    checkCounters();
    checkTable();
    checkState();
}

void Session::Impl::checkBoard()
{
    for (int c = 0; c <= 11; ++c)
        for (int r = 0; r <= 24; ++r) {
            const int v = w->nGrid.at(c, r);
            if (v != 0 && v != 2)
                return fail(QStringLiteral("board values"), QStringLiteral("cell (%1, %2) holds %3").arg(c).arg(r).arg(v));
            if (v == 2 && (c < 1 || c > 10 || r < 1 || r > 19))
                return fail(QStringLiteral("board margins"), QStringLiteral("cell (%1, %2) is settled").arg(c).arg(r));
        }
    for (std::size_t c = 1; c <= 10; ++c)
        for (std::size_t r = 1; r <= 24; ++r)
            if ((w->nGrid.at(static_cast<int>(c), static_cast<int>(r)) == 2) != (m.aGrid[c][r] != 0))
                return fail(QStringLiteral("board"),
                            QStringLiteral("nGrid holds%1\nexpected%2").arg(gridPicture(), modelPicture(m.aGrid)));
}

void Session::Impl::checkDisplay()
{
    for (int c = 1; c <= 10; ++c)
        for (int r = 1; r <= 24; ++r) {
            const display::BoardCell& bc = w->ctlGrid1->cell(c, r);
            const int t = m.aShown[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
            // The colour a settled cell must have is the colour of the
            // sprite of the piece type that settled there.
            if (bc.bShown != (t != 0) || (t != 0 && bc.cFill != w->aFalling[static_cast<std::size_t>(t)]->fillColour())) {
                const QString cShown = boardPicture(
                    [&](int cc, int rr) {
                        const display::BoardCell& x = w->ctlGrid1->cell(cc, rr);
                        return !x.bShown ? '.' : x.cFill == colours::kMidGrey ? 'M' : x.cFill == colours::kLightGrey ? 'L' : '?';
                    },
                    20);
                return fail(QStringLiteral("display"),
                            QStringLiteral("cell (%1, %2): the board display shows (L light, M mid grey)%3\nexpected (piece types)%4")
                                .arg(c).arg(r).arg(cShown, modelPicture(m.aShown)));
            }
        }
    if (!w->TimeFlash.isEnabled()) {
        for (int c = 1; c <= 10; ++c)
            for (int r = 1; r <= 24; ++r)
                if (w->ctlGrid1->cell(c, r).bShown != (w->nGrid.at(c, r) == 2))
                    return fail(QStringLiteral("display"),
                                QStringLiteral("outside a line clear cell (%1, %2) is drawn %3 but the board holds %4; the display shows%5\nthe board holds%6")
                                    .arg(c).arg(r).arg(w->ctlGrid1->cell(c, r).bShown).arg(w->nGrid.at(c, r))
                                    .arg(boardPicture([&](int cc, int rr) { return w->ctlGrid1->cell(cc, rr).bShown ? '#' : '.'; }, 20), gridPicture()));
    }
    // The overlay covers nothing of a game in play, and the pause cover
    // carries its message.
    if (!w->TimeFlash.isEnabled() && !w->timeEnd.isEnabled() && !m.bGhost) {
        const QString rs = fixture::runState(*w);
        if (rs == QLatin1String("Running")) {
            for (int c = 1; c <= 10; ++c)
                for (int r = 1; r <= 20; ++r)
                    if (w->ctlGrid21->cell(c, r).bShown)
                        return fail(QStringLiteral("overlay"), QStringLiteral("overlay cell (%1, %2) covers a running game").arg(c).arg(r));
            if (!w->ctlGrid21->message()->isHidden())
                return fail(QStringLiteral("overlay"), QStringLiteral("the pause message shows in a running game"));
        } else if (rs == QLatin1String("Paused") && w->ctlGrid21->message()->isHidden()) {
            return fail(QStringLiteral("overlay"), QStringLiteral("a paused game shows no pause message"));
        }
    }
    for (int t = 1; t <= 7; ++t)
        if (!w->aPreview[static_cast<std::size_t>(t)]->isHidden() && (!m.bPre || t != w->nObjNext))
            return fail(QStringLiteral("preview"),
                        QStringLiteral("preview of type %1 shown; next piece %2, preview option %3").arg(t).arg(w->nObjNext).arg(m.bPre));
}

void Session::Impl::checkSprite()
{
    pieces::PieceSprite* s = w->fallingSprite();
    for (int t = 1; t <= 7; ++t) {
        pieces::PieceSprite* o = w->aFalling[static_cast<std::size_t>(t)];
        if (o != s && !o->isHidden())
            return fail(QStringLiteral("sprite"), QStringLiteral("%1 is shown but the falling piece is %2").arg(o->objectName(), w->cMas));
    }
    if (!s || s->isHidden())
        return;
    if (s->pieceType() != w->nObj || s->nForm != w->nObjForm)
        return fail(QStringLiteral("sprite"),
                    QStringLiteral("sprite %1 in form %2, piece type %3 form %4").arg(s->objectName()).arg(s->nForm).arg(w->nObj).arg(w->nObjForm));
    std::vector<std::pair<int, int>> aDrawn, aHeld;
    for (const QPoint& lc : s->shownCells()) {
        const QPoint px = s->pos() + lc * platform::kCellPixels;
        if (px.x() % platform::kCellPixels != 0 || (504 - px.y()) % platform::kCellPixels != 0)
            return fail(QStringLiteral("sprite"), QStringLiteral("%1 stands off the cell grid at %2, %3").arg(s->objectName()).arg(s->x()).arg(s->y()));
        aDrawn.emplace_back(px.x() / platform::kCellPixels, (504 - px.y()) / platform::kCellPixels);
    }
    board::forEachCell(w->nObj, w->nObjForm, w->nLR, w->nUD + w->nUDc, [&](int c, int r) { aHeld.emplace_back(c, r); });
    std::sort(aDrawn.begin(), aDrawn.end());
    std::sort(aHeld.begin(), aHeld.end());
    auto list = [](const std::vector<std::pair<int, int>>& a) {
        QStringList l;
        for (const auto& [c, r] : a)
            l << QStringLiteral("(%1,%2)").arg(c).arg(r);
        return l.join(QLatin1Char(' '));
    };
    if (aDrawn != aHeld)
        return fail(QStringLiteral("sprite"), QStringLiteral("%1 draws %2 but the piece holds %3").arg(s->objectName(), list(aDrawn), list(aHeld)));
    for (const auto& [c, r] : aDrawn) {
        if (c < 1 || c > 10 || r < 1 || r > 24)
            return fail(QStringLiteral("sprite"), QStringLiteral("the falling piece reaches outside the well at (%1, %2)").arg(c).arg(r));
        if (w->nGrid.at(c, r) == 2)
            return fail(QStringLiteral("sprite"), QStringLiteral("the falling piece overlaps settled cell (%1, %2)%3").arg(c).arg(r).arg(gridPicture()));
    }
}

void Session::Impl::checkCounters()
{
    const QString cShown = QStringLiteral("%1 %2 %3").arg(w->lblScore->text(), w->lblLevel->text(), w->lblLines->text());
    const QString cWant = QStringLiteral("%1 %2 %3").arg(m.nLblScore).arg(m.nLblLevel).arg(m.nLblLines);
    if (cShown != cWant)
        return fail(QStringLiteral("counters"), QStringLiteral("score, level, lines show %1, expected %2").arg(cShown, cWant));
    if (w->nScore != m.nScore || w->nLevel != m.nLevel || w->nLines != m.nLines)
        return fail(QStringLiteral("counters"),
                    QStringLiteral("nScore %1 nLevel %2 nLines %3, expected %4 %5 %6")
                        .arg(w->nScore).arg(w->nLevel).arg(w->nLines).arg(m.nScore).arg(m.nLevel).arg(m.nLines));
    if (m.bStarted && w->Timer1.interval() != game::Form1::lSpeed(m.nLevel))
        return fail(QStringLiteral("speed"), QStringLiteral("gravity every %1 ms at level %2").arg(w->Timer1.interval()).arg(m.nLevel));
}

void Session::Impl::checkTable()
{
    for (std::size_t k = 1; k <= 4; ++k) {
        const util::ScoreEntry& e = util::aScores[k];
        if (e.cName != m.aTable[k].cName || e.cScore != m.aTable[k].cScore)
            return fail(QStringLiteral("high scores"),
                        QStringLiteral("rank %1 holds \"%2\" %3, expected \"%4\" %5").arg(k).arg(e.cName, e.cScore, m.aTable[k].cName, m.aTable[k].cScore));
        if (k < 4 && e.nValue() < util::aScores[k + 1].nValue())
            return fail(QStringLiteral("high scores"), QStringLiteral("rank %1 scores below rank %2").arg(k).arg(k + 1));
    }
    if (util::nStartLevel != m.nStartLevel)
        return fail(QStringLiteral("starting level"), QStringLiteral("%1, expected %2").arg(util::nStartLevel).arg(m.nStartLevel));
    if (util::cPlayerName != m.cName)
        return fail(QStringLiteral("player name"), QStringLiteral("\"%1\", expected \"%2\"").arg(util::cPlayerName, m.cName));
    if (w->nUserPre != m.bPre || w->mnuOptionsPre->isChecked() != m.bPre || w->nUserFlash != m.bFlash
        || w->mnuOptionsFlash->isChecked() != m.bFlash)
        return fail(QStringLiteral("options"), QStringLiteral("preview %1 (ticked %2), flash %3 (ticked %4); expected %5, %6")
                                                   .arg(w->nUserPre).arg(w->mnuOptionsPre->isChecked()).arg(w->nUserFlash)
                                                   .arg(w->mnuOptionsFlash->isChecked()).arg(m.bPre).arg(m.bFlash));
    if (w->isNameEntryOpen() != m.bNameOpen)
        return fail(QStringLiteral("name window"), QStringLiteral("open %1, expected %2").arg(w->isNameEntryOpen()).arg(m.bNameOpen));
    scores::frmScore* sw = w->scoreWindow();
    if (!sw) {
        if (m.bTableShown)
            fail(QStringLiteral("table window"), QStringLiteral("no table window, expected one"));
        return;
    }
    if (sw->isVisible() != m.bTableShown)
        return fail(QStringLiteral("table window"), QStringLiteral("visible %1, expected %2").arg(sw->isVisible()).arg(m.bTableShown));
    for (std::size_t k = 1; k <= 4; ++k) {
        const Entry& e = m.aTable[k];
        const QString cScore = pBuild->bBlankZeroScores && valueOf(e.cScore) <= 0 ? QString() : e.cScore;
        if (sw->lblName[k]->text() != e.cName || sw->lblScore[k]->text() != cScore)
            return fail(QStringLiteral("table window"),
                        QStringLiteral("row %1 shows \"%2\" \"%3\", expected \"%4\" \"%5\"")
                            .arg(k).arg(sw->lblName[k]->text(), sw->lblScore[k]->text(), e.cName, cScore));
    }
}

void Session::Impl::checkState()
{
    const QString rs = fixture::runState(*w);
    static const QStringList kStates {"Welcome", "Ready", "Running", "Paused", "Clearing rows", "Ending", "Ending (reset)"};
    if (!kStates.contains(rs) && !(rs == QLatin1String("Odd") && m.bGhost))
        return fail(QStringLiteral("run state"),
                    QStringLiteral("%1: caption %2, tag \"%3\", Timer1 %4, TimeFlash %5, timeEnd %6")
                        .arg(rs, w->cmdStart->text(), w->cmdStart->Tag)
                        .arg(w->Timer1.isEnabled()).arg(w->TimeFlash.isEnabled()).arg(w->timeEnd.isEnabled()));
    if (w->mnuFilePause->isEnabled() != (w->cmdStart->text() == kPause))
        return fail(QStringLiteral("run state"), QStringLiteral("Pause is %1 with the caption %2")
                                                     .arg(w->mnuFilePause->isEnabled() ? "enabled" : "disabled", w->cmdStart->text()));
    if (m.bRemoval != w->TimeFlash.isEnabled())
        return fail(QStringLiteral("flash"), QStringLiteral("TimeFlash %1 while rows waiting for removal: %2").arg(w->TimeFlash.isEnabled()).arg(m.bRemoval));
    if (w->nFlashTick < 0 || w->nFlashTick > 7 || (!w->TimeFlash.isEnabled() && (w->nFlashTick != 0 || w->nFlashVis != 0)))
        return fail(QStringLiteral("flash"), QStringLiteral("nFlashTick %1 nFlashVis %2").arg(w->nFlashTick).arg(w->nFlashVis));
    if (w->nEndTick < 0 || w->nEndTick > 40 || (!w->timeEnd.isEnabled() && w->nEndTick != 0))
        return fail(QStringLiteral("end curtain"), QStringLiteral("nEndTick %1 with timeEnd %2").arg(w->nEndTick).arg(w->timeEnd.isEnabled()));
    if (w->aEndedScores != m.aEnded) {
        QStringList a, b;
        for (const std::int32_t n : w->aEndedScores)
            a << QString::number(n);
        for (const std::int32_t n : m.aEnded)
            b << QString::number(n);
        return fail(QStringLiteral("game over"), QStringLiteral("ended games' scores [%1], expected [%2]%3").arg(a.join(' '), b.join(' '), gridPicture()));
    }
    if (rs != QLatin1String("Odd") && !w->TimeFlash.isEnabled() && !w->timeEnd.isEnabled())
        m.bGhost = false;
}

// ---- Session --------------------------------------------------------------------

Session::Session(std::uint64_t nSeed)
    : d(std::make_unique<Impl>(nSeed))
{
}

Session::~Session() = default;

std::optional<Failure> Session::replay(const std::vector<Event>& aEvents)
{
    d->pReplay = &aEvents;
    d->nNext = 0;
    while (const std::optional<Event> e = d->nextEvent(false))
        d->play(*e);
    d->finish();
    d->pReplay = nullptr;
    return d->failure;
}

std::optional<Failure> Session::run(long nEvents, long nGames)
{
    d->nEventBudget = nEvents;
    d->nGameBudget = nGames;
    while (const std::optional<Event> e = d->nextEvent(false))
        d->play(*e);
    return d->failure;
}

void Session::keepLog(bool bKeep)
{
    d->bKeepLog = bKeep;
}

void Session::finish()
{
    d->finish();
}

std::optional<Failure> Session::failure() const
{
    return d->failure;
}

const std::vector<Event>& Session::log() const
{
    return d->aLog;
}

const Figures& Session::figures() const
{
    return d->fig;
}

std::vector<Event> shrink(std::uint64_t nSeed, std::vector<Event> aEvents, const QString& cCheck, int nReplays)
{
    auto failsAt = [&](const std::vector<Event>& a) -> std::optional<std::size_t> {
        Session s(nSeed);
        const std::optional<Failure> f = s.replay(a);
        if (f && f->cCheck == cCheck)
            return f->nEvent;
        return std::nullopt;
    };
    const std::optional<std::size_t> nFirst = failsAt(aEvents);
    if (!nFirst)
        return aEvents;
    aEvents.resize(*nFirst + 1);
    std::size_t nChunk = std::max<std::size_t>(1, aEvents.size() / 2);
    for (;;) {
        bool bCut = false;
        for (std::size_t i = 0; i < aEvents.size() && nReplays > 0;) {
            std::vector<Event> a = aEvents;
            a.erase(a.begin() + static_cast<std::ptrdiff_t>(i),
                    a.begin() + static_cast<std::ptrdiff_t>(std::min(aEvents.size(), i + nChunk)));
            --nReplays;
            if (const std::optional<std::size_t> k = failsAt(a)) {
                a.resize(std::min(a.size(), *k + 1));
                aEvents = std::move(a);
                bCut = true;
            } else {
                i += nChunk;
            }
        }
        if (nReplays <= 0 || (nChunk == 1 && !bCut))
            break;
        if (!bCut)
            nChunk = std::max<std::size_t>(1, nChunk / 2);
    }
    return aEvents;
}

QStringList answerNames()
{
    QStringList a;
    for (const NameAnswer& n : kNames)
        if (n.cUtf8)
            a << QString::fromUtf8(n.cUtf8);
    for (const char* c : kStoredNames)
        a << QString::fromUtf8(c);
    return a;
}

long residentKiB()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> aLines = f.readAll().split('\n');
    for (const QByteArray& l : aLines)
        if (l.startsWith("VmRSS:"))
            return l.mid(6).trimmed().split(' ').front().toLong();
    return 0;
}

std::uint64_t sessionSeed(std::uint64_t nSeed, long nIndex)
{
    return splitmix(nSeed * 1000003u + static_cast<std::uint64_t>(nIndex));
}

} // namespace driver
