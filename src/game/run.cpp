// SPDX-License-Identifier: MIT
// Program start: the command line, the display, the Fusion style with its own
// palette, the settings store, and the main window centred on the screen.
#include "game/run.h"

#include "game/form1.h"
#include "game/keytable.h"
#include "game/pictures.h"
#include "platform/commandline.h"
#include "platform/display.h"
#include "platform/environment.h"
#include "platform/fontengine.h"
#include "platform/fonts.h"
#include "platform/look.h"
#include "platform/messages.h"
#include "platform/page.h"
#include "platform/signals.h"
#include "scores/settings.h"
#include "store/nativestore.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>
#include <cstdio>
#include <unistd.h>

namespace game {

namespace {

// The key table as --help lists it, one key a line.
QString keyLines()
{
    QStringList a;
    for (const KeyRule& k : kKeyTable)
        a << QStringLiteral("  %1 %2").arg(QString::fromLatin1(k.cKeys), -26).arg(QString::fromLatin1(k.cDoes));
    return a.join(QLatin1Char('\n'));
}

// What --help and --version say of a build.
platform::ProgramText commandLineText(const Build& build)
{
    const QString cProgram = QString::fromLatin1(build.cProgram);
    const QString cVersion = QString::fromLatin1(build.cVersion);
    const QString cNote = !build.bEarlier ? QString()
                                          : QStringLiteral("\nThis is the earlier build, which differs from %1 only in "
                                                           "the high-score\ntable.")
                                                .arg(QString::fromLatin1(kBuild121.cProgram));
    const QString cAbout = QStringLiteral(
                               "Kelvarin QX %1, a falling-block puzzle game: move and turn the falling pieces\n"
                               "so that they fill whole rows.%2\n"
                               "\n"
                               "Keys:\n%3")
                               .arg(cVersion, cNote, keyLines());
    auto fMore = [] {
        QString cEnvironment;
        for (const platform::EnvironmentRule& e : platform::environmentRead()) {
            QString cDoes = QString::fromLatin1(e.cDoes);
            cDoes.replace(QLatin1Char('\n'), QLatin1Char('\n') + QString(20, QLatin1Char(' ')));
            cEnvironment += QStringLiteral("  %1 %2\n").arg(QString::fromLatin1(e.cName), -17).arg(cDoes);
        }
        return QStringLiteral("\n"
                              "Qt's own options, such as -platform, -display and -qwindowgeometry, are passed\n"
                              "on to Qt.\n"
                              "\n"
                              "%1 (options, starting level, last name and the high-score table,\n"
                              "shared by %2 and %3):\n"
                              "  %4\n"
                              "\n"
                              "Environment:\n%5")
            .arg(QString::fromLatin1(platform::storeKind()), QString::fromLatin1(kBuild121.cProgram),
                 QString::fromLatin1(kBuild12.cProgram), store::nativeStorePlace(scores::kApp), cEnvironment);
    };
    return {cProgram, cVersion, cAbout, fMore};
}

} // namespace

void applyLook()
{
    platform::keepLook();
}

int run(int argc, char* argv[], const Build& build)
{
    // Before anything else: a signal from here until the window is up ends
    // the program at once, with the status a signal's end gives.
    platform::catchSignals();
    platform::setProgramName(QString::fromLatin1(build.cProgram));
    const platform::ProgramText text = commandLineText(build);
    const int nAnswered = platform::readCommandLine(argc, argv, text);
    if (nAnswered >= 0)
        return nAnswered;

    platform::chooseFontEngine(argc, argv);
    platform::DisplayOpening opening(argc, argv);
    platform::preparePage();
    QApplication app(argc, argv);
    opening.opened();
    QApplication::setApplicationName(QStringLiteral("Kelvarin QX"));
    QApplication::setApplicationVersion(text.cVersion);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(build.cDesktopId));
    QApplication::setWindowIcon(windowIcon());
    applyLook();
    fonts::bringOwnFaces();

    store::NativeStore store;
    Form1 w(build, store);
    w.adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen())
        w.move(s->availableGeometry().center() - w.rect().center());
    w.show();
    // Where no window manager hands the new window the keyboard, it asks
    // for it, so that keys and screen readers find the well focused.
    w.activateWindow();
    // In a browser: the page takes the window's size and title, and a page
    // closed, reloaded or left saves as the window's closing would.
    platform::fitPageToWindow(w);
    platform::saveWhenPageCloses([&w] { w.SaveSettings(); });
    return runToEnd(w);
}

int runToEnd(Form1& w)
{
    int nSignal = 0;
    int nCode = 0;
    {
        platform::SignalWatch watch([&](int n) {
            if (nSignal != 0)
                return;
            nSignal = n;
            w.close();
        });
        // The session may end without the window being closed; what the
        // store holds is then what was saved last, so save it all now.
        QObject::connect(qApp, &QGuiApplication::commitDataRequest, &w, [&w](QSessionManager&) { w.SaveSettings(); });
        nCode = QApplication::exec();
        if (nSignal == 0)
            nSignal = watch.unread();
    }
    // From here on a signal ends the program at once: the player who sends
    // a second one does not want to wait for the save.
    const scores::Saver::End e = w.finishSaving(nSignal != 0);
    const int nEnd = nSignal != 0 ? 128 + nSignal : nCode;
    if (!e.bDone) {
        // The save is still being written after the wait: the program ends
        // under it. The store is whole either way (the new file replaces the
        // old one at once or not at all); destructors must not run beneath
        // the saving thread.
        platform::tellError(
            QStringLiteral("the last save did not end in time; the store keeps what was saved before it"));
        std::fflush(stdout);
        std::fflush(stderr);
        ::_exit(nEnd);
    }
    return nEnd;
}

} // namespace game
