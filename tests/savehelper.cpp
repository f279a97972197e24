// SPDX-License-Identifier: MIT
// A game process for the store tests, run on an INI file:
//   savehelper run <file> [play]   start the game, print what it read, play
//                                  a game to its high-score check if asked,
//                                  close the window and print whether the
//                                  store took the save
//   savehelper exit <file>         start the game on the old values, hold the
//                                  new ones in memory and close, which saves
//   savehelper loop <file>         save the old and the new values in turn,
//                                  without end
//   savehelper serve <file> [1.2]  run the game's event loop as the program
//                                  does, signals included, taking commands
//                                  on standard input (see serve below); the
//                                  earlier build when asked
//   savehelper hold <lock file>    take the lock file as QLockFile does (as
//                                  QSettings and older copies of the game
//                                  take it), print "held" and stop itself
//                                  with SIGSTOP, holding it
// "saving" on standard output marks the moment the first save begins.
#include "game/form1.h"
#include "game/run.h"
#include "platform/notice.h"
#include "platform/random.h"
#include "platform/signals.h"
#include "savevalues.h"
#include "scores/frmlevel.h"
#include "scores/frmscore.h"
#include "scores/frmscorename.h"
#include "scores/util.h"
#include "store/nativestore.h"
#include "storeplay.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

void say(const QString& c)
{
    std::fputs(c.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&)
{}

// Answers the next modal window of the given kind from inside its loop.
template<typename T, typename F>
void answer(F fAnswer)
{
    QTimer::singleShot(0, [fAnswer] {
        if (auto* d = qobject_cast<T*>(QApplication::activeModalWidget()))
            fAnswer(d);
    });
}

// The longest time the event loop went without turning, since last asked:
// a timer ticks every millisecond, and a key pressed in that gap would have
// waited as long before it was handled and painted.
class StallWatch {
public:
    StallWatch()
    {
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(1);
        QObject::connect(&tick, &QTimer::timeout, [this] {
            nLongest = std::max(nLongest, t.nsecsElapsed() / 1000);
            t.restart();
        });
        t.start();
        tick.start();
    }
    // In microseconds; starts over.
    qint64 take()
    {
        const qint64 n = std::max(nLongest, t.nsecsElapsed() / 1000);
        nLongest = 0;
        return n;
    }

private:
    QTimer tick;
    QElapsedTimer t;
    qint64 nLongest = 0;
};

// One command of serve, each answered "ok" once done and once the saves it
// caused have ended (written, failed or cut short), or at once when it
// begins with "now ":
//   flash, pre          switch the option from the menu
//   enter <score> <n>   offer a finished game's score to the table, the name
//                       window answered with the name
//   ask <score>         offer a score and leave the name window open,
//                       printing "asking" once it is up
//   level <n>           choose the starting level in its window
//   hold <n>            set the starting level in memory only, as no menu
//                       does: only a save at the end keeps it
//   clear               Clear Scores in the table window, answered Yes
//   table               print the table window's rows, "name score|..."
//   notices             print how many notice boxes are up
//   stall               print "stall=<µs>", the longest the event loop went
//                       without turning since the last stall
//   quit                File > Exit
StallWatch* pStall = nullptr;

void command(game::Form1& w, QString cLine)
{
    const bool bNow = cLine.startsWith(QLatin1String("now "));
    if (bNow)
        cLine.remove(0, 4);
    const QStringList a = cLine.split(QLatin1Char(' '));
    const QString& c = a[0];
    if (c == QLatin1String("flash")) {
        w.mnuOptionsFlash->trigger();
    } else if (c == QLatin1String("pre")) {
        w.mnuOptionsPre->trigger();
    } else if (c == QLatin1String("enter") && a.size() >= 3) {
        const QString cName = a.mid(2).join(QLatin1Char(' '));
        answer<scores::frmScoreName>([cName](scores::frmScoreName* d) {
            d->Text2->setText(cName);
            d->cmdStart->click();
        });
        util::nFinalScore = a[1].toInt();
        w.MakeList();
    } else if (c == QLatin1String("ask") && a.size() == 2) {
        answer<scores::frmScoreName>([](scores::frmScoreName*) { say(QStringLiteral("asking")); });
        util::nFinalScore = a[1].toInt();
        w.MakeList();
    } else if (c == QLatin1String("level") && a.size() == 2) {
        const int n = a[1].toInt();
        answer<scores::frmLevel>([n](scores::frmLevel* d) {
            d->List1->setCurrentRow(n);
            d->cmdStart->click();
        });
        w.mnuOptionsSLevel->trigger();
    } else if (c == QLatin1String("hold") && a.size() == 2) {
        util::nStartLevel = static_cast<std::int16_t>(a[1].toInt());
    } else if (c == QLatin1String("clear")) {
        w.mnuViewScorelist->trigger();
        answer<QMessageBox>([](QMessageBox* b) { b->button(QMessageBox::Yes)->click(); });
        w.scoreWindow()->clearScoresCommand->click();
    } else if (c == QLatin1String("table")) {
        QStringList aRows;
        w.mnuViewScorelist->trigger();
        for (int k = 1; k <= 4; ++k)
            aRows << w.scoreWindow()->lblName[k]->text() + QLatin1Char(' ') + w.scoreWindow()->lblScore[k]->text();
        say(aRows.join(QLatin1Char('|')));
    } else if (c == QLatin1String("notices")) {
        int n = 0;
        for (QWidget* x : QApplication::topLevelWidgets())
            n += x->objectName() == QLatin1String(platform::kNoticeName) && x->isVisible() ? 1 : 0;
        say(QStringLiteral("notices=%1").arg(n));
    } else if (c == QLatin1String("stall")) {
        say(QStringLiteral("stall=%1").arg(pStall->take()));
    } else if (c == QLatin1String("quit")) {
        w.mnuFileExit->trigger();
        return;
    }
    if (bNow || !w.isSaving()) {
        say(QStringLiteral("ok"));
        return;
    }
    auto* t = new QTimer(&w);
    QObject::connect(t, &QTimer::timeout, &w, [t, &w] {
        if (w.isSaving())
            return;
        t->deleteLater();
        say(QStringLiteral("ok"));
    });
    t->start(2);
}

} // namespace

int main(int argc, char* argv[])
{
    platform::catchSignals();
    if (argc < 3)
        return 2;
    if (std::strcmp(argv[1], "hold") == 0) {
        QCoreApplication core(argc, argv);
        QLockFile l(QString::fromLocal8Bit(argv[2]));
        if (!l.tryLock(0))
            return 1;
        say(QStringLiteral("held"));
        ::raise(SIGSTOP);
        return 0;
    }
    // Offscreen unless a test asks for a real display server.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const QString cMode = QString::fromLocal8Bit(argv[1]);
    store::NativeStore store(QString::fromLocal8Bit(argv[2]));
    platform::ScriptedRandom rnd = platform::ScriptedRandom::ofTypes({2});
    util::setRandomSource(&rnd);

    if (cMode == QLatin1String("loop")) {
        for (bool bNew = true;; bNew = !bNew) {
            savevalues::write(store, bNew ? savevalues::newValues() : savevalues::oldValues());
            static bool bSaid = false;
            if (!bSaid) {
                say(QStringLiteral("saving"));
                bSaid = true;
            }
        }
    }

    const bool bEarlier = argc > 3 && std::strcmp(argv[3], "1.2") == 0;
    game::Form1 w(bEarlier ? game::kBuild12 : game::kBuild121, store);
    if (cMode == QLatin1String("serve")) {
        StallWatch stall;
        pStall = &stall;
        // A box that the end of the run shows, after the window has gone,
        // is read out and answered.
        QTimer boxes;
        QObject::connect(&boxes, &QTimer::timeout, [&w] {
            auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!w.isVisible() && b && b->objectName() == QLatin1String(platform::kNoticeName)) {
                say(QStringLiteral("notice at the end: ") + b->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
                b->button(QMessageBox::Ok)->click();
            }
        });
        boxes.start(20);
        QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
        QByteArray cPending;
        QObject::connect(&input, &QSocketNotifier::activated, &w, [&] {
            char aBuf[256];
            const ssize_t n = ::read(STDIN_FILENO, aBuf, sizeof aBuf);
            if (n <= 0) {
                input.setEnabled(false);
                return;
            }
            cPending.append(aBuf, n);
            for (qsizetype i; (i = cPending.indexOf('\n')) >= 0;) {
                const QString cLine = QString::fromUtf8(cPending.left(i));
                cPending.remove(0, i + 1);
                command(w, cLine);
            }
        });
        w.show();
        QTimer::singleShot(0, [] { say(QStringLiteral("ready")); });
        const int nCode = game::runToEnd(w);
        pStall = nullptr;
        util::setRandomSource(nullptr);
        return nCode;
    }
    if (cMode == QLatin1String("exit")) {
        const QStringList a = savevalues::newValues();
        util::nStartLevel = static_cast<std::int16_t>(a[1].toInt());
        w.nUserFlash = a[2] == QLatin1String("True");
        w.nUserPre = a[3] == QLatin1String("True");
        util::cPlayerName = a[4];
        for (int k = 1; k <= 4; ++k)
            util::aScores[static_cast<std::size_t>(k)] = {a[4 + k], a[8 + k]};
        say(QStringLiteral("saving"));
        w.close();
        return 0;
    }

    say(QStringLiteral("Level=%1").arg(util::nStartLevel));
    say(QStringLiteral("Flash=%1").arg(w.nUserFlash ? "True" : "False"));
    say(QStringLiteral("Pre=%1").arg(w.nUserPre ? "True" : "False"));
    say(QStringLiteral("Name=%1").arg(util::cPlayerName));
    for (int k = 1; k <= 4; ++k)
        say(QStringLiteral("S%1=%2").arg(k).arg(util::aScores[static_cast<std::size_t>(k)].nValue()));
    if (argc > 3 && std::strcmp(argv[3], "play") == 0)
        say(QStringLiteral("entered=%1").arg(storeplay::playToHighScoreCheck(w, QStringLiteral("Nobody")) ? 1 : 0));
    w.close();
    // A store that was not to be used was never written.
    const bool bWritten = w.finishSaving(false).bWritten;
    say(QStringLiteral("saved=%1").arg(bWritten && store.unusable(scores::kApp).isEmpty() ? 1 : 0));
    util::setRandomSource(nullptr);
    return 0;
}
