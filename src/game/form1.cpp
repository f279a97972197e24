// SPDX-License-Identifier: MIT
// The main window: its children at their places, the menu, start-up and
// shut-down. Children are made in stacking order, back to front: the
// rectangles, the right-hand panel, the falling-piece sprites, the board
// display, the overlay display and last the welcome frame in front of all.
#include "game/form1.h"

#include "board/measures.h"
#include "display/ctlgrid.h"
#include "display/ctlgrid2.h"
#include "game/keytable.h"
#include "game/pictures.h"
#include "pieces/piecesprite.h"
#include "platform/accessibility.h"
#include "platform/colours.h"
#include "platform/fonts.h"
#include "platform/keys.h"
#include "platform/twips.h"
#include "platform/widgets.h"
#include "scores/frmscore.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPainter>
#include <tuple>

namespace game {

namespace {

// The client area: silver, with the window's own picture at its top-left corner.
class ClientArea final : public QWidget {
public:
    explicit ClientArea(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("Form1Client"));
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter p(this);
        const QRegion& rPaint = event->region();
        platform::paintEachRect(p, rPaint, [&](const QRect& r) { p.fillRect(r, colours::kSilver); });
        // Most repaints are the falling piece's trail, far from the picture;
        // drawing its antialiased shapes only to have them clipped away would
        // cost more than the rest of the repaint.
        if (rPaint.intersects(backgroundPictureRect()))
            paintBackgroundPicture(p);
    }
};

platform::Counter* makeCounter(const QString& cName, const QString& cWord, Qt::Alignment align, QWidget* parent)
{
    auto* l = new platform::Counter(cName, cWord, parent);
    l->setFont(fonts::arialBlack(18));
    l->setAlignment(align);
    return l;
}

// The level and the lines boxes of the right-hand panel: a frame at its top,
// and in it a caption over a centred counter at its left and width.
struct CounterBox {
    const char* cFrame;
    int nTop;
    const char* cCaption;
    const char* cCaptionText;
    const char* cCounter;
    const char* cWord; // what screen readers say before the number
    int nCounterLeft, nCounterWidth;
};
constexpr CounterBox kLevelBox {"Frame4", 1740, "Label2", "LEVEL", "lblLevel", "Level", 240, 1455};
constexpr CounterBox kLinesBox {"Frame6", 3135, "Label1", "LINES", "lblLines", "Lines", -60, 2070};

std::tuple<platform::FrameBox*, QLabel*, platform::Counter*> makeCounterBox(const CounterBox& b, QWidget* parent)
{
    auto* pFrame = new platform::FrameBox(QString::fromLatin1(b.cFrame), colours::kSilver, parent);
    pFrame->setGeometry(twips::rect(5085, b.nTop, 1920, 1155));
    QLabel* pCaption = platform::makeLabel(QString::fromLatin1(b.cCaption), QString::fromLatin1(b.cCaptionText), 14.25,
                                           Qt::AlignCenter, pFrame);
    pCaption->setGeometry(twips::rect(0, 45, 1920, 450));
    platform::Counter* pCounter = makeCounter(QString::fromLatin1(b.cCounter), QString::fromLatin1(b.cWord),
                                              Qt::AlignCenter, pFrame);
    pCounter->setGeometry(twips::rect(b.nCounterLeft, 480, b.nCounterWidth, 480));
    return {pFrame, pCaption, pCounter};
}

// Where each type's preview sprite stands, in twips.
constexpr std::array<QPoint, 8> kPreviewPlaces {{
    {0, 0},
    {5190, 5265}, // ctlLineX
    {5610, 5865}, // ctlBlockX
    {5400, 5445}, // ctlTX
    {5400, 5445}, // ctl1X
    {5400, 5445}, // ctl7X
    {5400, 5865}, // ctlZX
    {5400, 5865}, // ctlSX
}};

// A sprite instance's name: its control's, with "1" for the falling piece
// and "X" for the preview ("ctlLine1", "ctlLineX").
QString spriteName(int nType, char cInstance)
{
    return QString::fromLatin1(pieces::controlName(nType)) + QLatin1Char(cInstance);
}

} // namespace

Form1::Form1(const Build& build, store::SettingsStore& store, QWidget* parent)
    : QMainWindow(parent)
    , Timer1(this)
    , TimeFlash(this)
    , timeEnd(this)
    , bBuild(build)
    , sStore(store)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromLatin1(build.cCaption));
    setWindowIcon(game::windowIcon());
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    buildChildren();
    buildMenu();
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    Timer1.setObjectName(QStringLiteral("Timer1"));
    TimeFlash.setObjectName(QStringLiteral("TimeFlash"));
    timeEnd.setObjectName(QStringLiteral("timeEnd"));
    TimeFlash.setInterval(board::kFlashMs);
    timeEnd.setInterval(board::kCurtainMs);
    connect(&Timer1, &platform::Timer::tick, this, &Form1::Timer1_Timer);
    connect(&TimeFlash, &platform::Timer::tick, this, &Form1::TimeFlash_Timer);
    connect(&timeEnd, &platform::Timer::tick, this, &Form1::timeEnd_Timer);

    // The window sees every key before the child that has the focus.
    pKeyPreview = new platform::KeyPreview(this, [this](int nKeyCode) { return Form_KeyDown(nKeyCode); });

    // Start-up.
    pSaver = std::make_unique<scores::Saver>(
        sStore, scores::EntryRule {bBuild.bZeroNeverEnters}, this,
        [this](const scores::SaveJob& job, const scores::SaveResult& r) { saveEnded(job, r); });
    LoadSettings();
}

Form1::~Form1()
{
    // The last save ends (or its bounded wait does) before the window's
    // values go.
    if (!bSavingEnded)
        endSaving(scores::kEndClosedMs);
    pSaver.reset();
    delete pScore;
}

void Form1::buildChildren()
{
    wClient = new ClientArea(this);
    // The tools see the well with the texts and the button that are shown
    // on it; the keys belong to it, so it is the object they find focused.
    platform::setSeen(wClient, platform::Seen::Whole, QAccessible::Canvas);
    wClient->setFixedSize(twips::size(7290, 7575));
    wClient->setFocusPolicy(Qt::StrongFocus);
    wClient->setAccessibleName(QStringLiteral("Well"));
    setCentralWidget(wClient);
    wClient->setFocus();
    ctlAnnounce = new platform::Announcer(wClient);

    // The frame of the well: dark panels with mid-grey strips along the well.
    Shape3 = new platform::Shape(QStringLiteral("Shape3"), colours::kDarkGrey, wClient);
    Shape3->setGeometry(twips::rect(0, 0, 420, 8925));
    Shape4 = new platform::Shape(QStringLiteral("Shape4"), colours::kDarkGrey, wClient);
    Shape4->setGeometry(twips::rect(4635, -15, 2985, 8955));
    Shape1 = new platform::Shape(QStringLiteral("Shape1"), colours::kMidGrey, wClient);
    Shape1->setGeometry(twips::rect(240, 0, 185, 8925));
    Shape2 = new platform::Shape(QStringLiteral("Shape2"), colours::kMidGrey, wClient);
    Shape2->setGeometry(twips::rect(4620, 0, 180, 8925));

    // The counters.
    Frame2 = new platform::FrameBox(QStringLiteral("Frame2"), colours::kSilver, wClient);
    Frame2->setGeometry(twips::rect(5085, 495, 1920, 1005));
    lblScore = makeCounter(QStringLiteral("lblScore"), QStringLiteral("Score"), Qt::AlignRight | Qt::AlignVCenter,
                           Frame2);
    lblScore->setGeometry(twips::rect(60, 390, 1725, 585));
    Frame3 = new platform::FrameBox(QStringLiteral("Frame3"), colours::kSilver, wClient);
    Frame3->setGeometry(twips::rect(5310, 300, 1470, 555));
    lblScoreb = platform::makeLabel(QStringLiteral("lblScoreb"), QStringLiteral("SCORE"), 14.25, Qt::AlignCenter,
                                    Frame3);
    lblScoreb->setGeometry(twips::rect(0, 0, 1470, 555));

    std::tie(Frame4, Label2, lblLevel) = makeCounterBox(kLevelBox, wClient);
    std::tie(Frame6, Label1, lblLines) = makeCounterBox(kLinesBox, wClient);

    cmdStart = new platform::CommandButton(QStringLiteral("cmdStart"), QStringLiteral("&START"), wClient);
    cmdStart->setFont(fonts::arialBlack(9.75));
    cmdStart->setGeometry(twips::rect(5100, 4545, 1920, 510));
    // Keys belong to the well: the button is clicked by the mouse or by Enter.
    cmdStart->setFocusPolicy(Qt::NoFocus);
    cmdStart->setAccessibleDescription(QStringLiteral("Starts, pauses and continues the game; Enter does the same"));
    connect(cmdStart, &QPushButton::clicked, this, &Form1::cmdStart_Click);

    // The preview of the next piece.
    Frame1 = new platform::FrameBox(QStringLiteral("Frame1"), colours::kSilver, wClient);
    Frame1->setGeometry(twips::rect(5085, 5280, 1920, 1925));
    for (int t = 1; t <= 7; ++t) {
        const QPoint& pp = kPreviewPlaces[static_cast<std::size_t>(t)];
        auto* s = pieces::makeSprite(t, spriteName(t, 'X'), wClient);
        s->move(twips::point(pp.x(), pp.y()));
        s->hide();
        aPreview[static_cast<std::size_t>(t)] = s;
    }

    // The well, back to front: falling pieces, settled cells, overlay.
    for (int t = 1; t <= 7; ++t) {
        auto* s = pieces::makeSprite(t, spriteName(t, '1'), wClient);
        s->hide();
        aFalling[static_cast<std::size_t>(t)] = s;
    }
    ctlGrid1 = new display::ctlGrid(QStringLiteral("ctlGrid1"), wClient);
    ctlGrid1->move(twips::point(420, -2520));
    ctlGrid21 = new display::ctlGrid2(QStringLiteral("ctlGrid21"), wClient);
    ctlGrid21->move(twips::point(420, -840));

    // The welcome frame, over everything in the well until the first game.
    startFrame = new platform::Shape(QStringLiteral("startFrame"), colours::kSilver, wClient);
    platform::setSeen(startFrame, platform::Seen::Inside);
    startFrame->setGeometry(twips::rect(420, 120, 4200, 7410));
    Label6 = platform::makeLabel(QStringLiteral("Label6"), QStringLiteral("Kelvarin QX"), 26.25,
                                 Qt::AlignLeft | Qt::AlignTop, startFrame);
    Label6->move(twips::point(165, 1020));
    Label6->adjustSize();
    Image1 = makeWelcomePicture(QStringLiteral("Image1"), startFrame);
    Image1->setGeometry(twips::rect(105, 3180, 3960, 2190));
    Label5 = platform::makeLabel(QStringLiteral("Label5"),
                                 QStringLiteral("Use the arrow keys to move and rotate pieces"), 12.75,
                                 Qt::AlignHCenter | Qt::AlignTop, startFrame);
    Label5->setWordWrap(true);
    Label5->setGeometry(twips::rect(255, 5805, 3705, 1335));

    // The falling piece moves among the client's children at every step.
    platform::claimOpaqueAlone(wClient);
}

void Form1::buildMenu()
{
    auto addAction = [this](QMenu* menu, const char* cName, const QString& cCaption) {
        QAction* a = menu->addAction(cCaption);
        a->setObjectName(QString::fromLatin1(cName));
        return a;
    };

    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    mnuFileNewGame = addAction(mnuFile, "mnuFileNewGame", QStringLiteral("&New Game"));
    mnuFileNewGame->setShortcut(
        QKeySequence(QString::fromLatin1(keyRuleOf(KeyAct::NewGame).cKeys), QKeySequence::PortableText));
    mnuFilePause = addAction(mnuFile, "mnuFilePause", QStringLiteral("&Pause"));
    mnuFilePause->setShortcut(
        QKeySequence(QString::fromLatin1(keyRuleOf(KeyAct::Pause).cKeys), QKeySequence::PortableText));
    mnuFilePause->setEnabled(false);
    mnuFile->addSeparator();
    mnuFileExit = addAction(mnuFile, "mnuFileExit", QStringLiteral("E&xit"));

    mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    mnuViewScorelist = addAction(mnuView, "mnuViewScorelist", QStringLiteral("&High Scores..."));

    mnuOptions = menuBar()->addMenu(QStringLiteral("&Options"));
    mnuOptions->setObjectName(QStringLiteral("mnuOptions"));
    mnuOptionsSLevel = addAction(mnuOptions, "mnuOptionsSLevel", QStringLiteral("Starting &Level..."));
    mnuOptionsPre = addAction(mnuOptions, "mnuOptionsPre", QStringLiteral("Tetrad &Preview"));
    mnuOptionsPre->setCheckable(true);
    mnuOptionsPre->setChecked(true);
    mnuOptionsFlash = addAction(mnuOptions, "mnuOptionsFlash", QStringLiteral("&Flash Away"));
    mnuOptionsFlash->setCheckable(true);
    mnuOptionsFlash->setChecked(true);

    mnuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    mnuHelp->setObjectName(QStringLiteral("mnuHelp"));
    mnuHelpAbout = addAction(mnuHelp, "mnuHelpAbout", QStringLiteral("&About Gravok QX..."));

    connect(mnuFileNewGame, &QAction::triggered, this, &Form1::mnuFileNewGame_Click);
    connect(mnuFilePause, &QAction::triggered, this, &Form1::cmdStart_Click);
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);
    connect(mnuViewScorelist, &QAction::triggered, this, &Form1::mnuViewScorelist_Click);
    connect(mnuOptionsSLevel, &QAction::triggered, this, &Form1::mnuOptionsSLevel_Click);
    connect(mnuOptionsPre, &QAction::triggered, this, &Form1::mnuOptionsPre_Click);
    connect(mnuOptionsFlash, &QAction::triggered, this, &Form1::mnuOptionsFlash_Click);
    connect(mnuHelpAbout, &QAction::triggered, this, &Form1::mnuHelpAbout_Click);
}

pieces::PieceSprite* Form1::fallingSprite() const
{
    if (cMas.isEmpty())
        return nullptr;
    // Every move asks for the sprite: the falling type's own sprite answers
    // without a search of the client area's children when it bears the name.
    if (nObj >= 1 && nObj <= 7) {
        pieces::PieceSprite* s = aFalling[static_cast<std::size_t>(nObj)];
        if (s->objectName() == cMas)
            return s;
    }
    return wClient->findChild<pieces::PieceSprite*>(cMas, Qt::FindDirectChildrenOnly);
}

void Form1::moveFalling(int nCols, int nRowsDown)
{
    constexpr int k = board::kCellTwips;
    if (pieces::PieceSprite* s = fallingSprite())
        platform::moveRepaintingChange(s, s->pos() + twips::point(k * nCols, k * nRowsDown), s->shownRect());
}

void Form1::closeEvent(QCloseEvent* event)
{
    // Closing cannot be refused: the settings are saved and the whole
    // program ends, the running game, if any, dropped.
    bEnding = true;
    if (!bSaved) {
        bSaved = true;
        SaveSettings();
    }
    Timer1.setEnabled(false);
    TimeFlash.setEnabled(false);
    timeEnd.setEnabled(false);
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w != this && w->isVisible())
            w->close();
    }
    event->accept();
}

} // namespace game
