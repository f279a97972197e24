// SPDX-License-Identifier: MIT
// Program start: the command line, the display, the Fusion style with its own
// palette, the settings store, and the main window centred on the screen.
#include "game/run.h"

#include "game/form1.h"
#include "game/pictures.h"
#include "platform/commandline.h"
#include "platform/display.h"
#include "platform/fonts.h"
#include "platform/settingsstore.h"
#include "platform/signals.h"
#include "scores/settings.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>
#include <QStyle>
#include <QStyleFactory>

namespace game {

namespace {

// What --help and --version say of a build.
platform::ProgramText commandLineText(const Build& build)
{
    const QString cProgram = QString::fromLatin1(build.cProgram);
    const QString cVersion = QString::fromLatin1(build.cCaption).section(QLatin1Char('v'), -1);
    const QString cNote = cProgram == QString::fromLatin1(kBuild121.cProgram)
                              ? QString()
                              : QStringLiteral("\nThis is the earlier build, which differs from %1 only in the "
                                               "high-score\ntable.")
                                    .arg(QString::fromLatin1(kBuild121.cProgram));
    const QString cAbout = QStringLiteral(
                               "Kelvarin QX %1, a falling-block puzzle game: move and turn the falling pieces\n"
                               "so that they fill whole rows.%2\n"
                               "\n"
                               "Keys:\n"
                               "  Left, keypad 1, digit 1    move left\n"
                               "  Right, keypad 3, digit 3   move right\n"
                               "  Up, keypad 5, digit 5      turn\n"
                               "  Down, keypad 2, digit 2    one row down, while the game runs\n"
                               "  Enter                      START / PAUSE\n"
                               "  Ctrl+P                     pause\n"
                               "  Ctrl+N                     new game\n"
                               "  Alt or F10                 the menu bar; the keys then work the menus")
                               .arg(cVersion, cNote);
    auto fMore = [] {
        return QStringLiteral("\n"
                              "Qt's own options, such as -platform, -display and -qwindowgeometry, are passed\n"
                              "on to Qt.\n"
                              "\n"
                              "Settings file (options, starting level, last name and the high-score table,\n"
                              "shared by %1 and %2):\n"
                              "  %3\n"
                              "\n"
                              "Environment:\n"
                              "  DISPLAY           the X display to show the window on\n"
                              "  WAYLAND_DISPLAY   the Wayland display, when Qt runs on Wayland\n"
                              "  QT_QPA_PLATFORM   the platform Qt draws with: xcb, wayland, ...\n"
                              "  XDG_CONFIG_HOME   the folder of the settings file (~/.config when unset)\n")
            .arg(QString::fromLatin1(kBuild121.cProgram), QString::fromLatin1(kBuild12.cProgram),
                 platform::nativeStorePlace(scores::kApp));
    };
    return {cProgram, cVersion, cAbout, fMore};
}

} // namespace

void applyLook()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
}

int run(int argc, char* argv[], const Build& build)
{
    const platform::ProgramText text = commandLineText(build);
    const int nAnswered = platform::readCommandLine(argc, argv, text);
    if (nAnswered >= 0)
        return nAnswered;

    platform::DisplayOpening opening(text.cName, argc, argv);
    QApplication app(argc, argv);
    opening.opened();
    QApplication::setApplicationName(QStringLiteral("Kelvarin QX"));
    QApplication::setApplicationVersion(text.cVersion);
    QGuiApplication::setDesktopFileName(QString::fromLatin1(build.cDesktopId));
    QApplication::setWindowIcon(windowIcon());
    applyLook();
    fonts::bringOwnFaces();

    platform::NativeStore store;
    Form1 w(build, store);
    w.adjustSize();
    if (QScreen* s = QGuiApplication::primaryScreen())
        w.move(s->availableGeometry().center() - w.rect().center());
    w.show();
    // Where no window manager hands the new window the keyboard, it asks
    // for it, so that keys and screen readers find the well focused.
    w.activateWindow();
    return runToEnd(w);
}

int runToEnd(Form1& w)
{
    int nSignal = 0;
    platform::SignalWatch watch([&](int n) {
        if (nSignal != 0)
            return;
        nSignal = n;
        w.close();
    });
    // The session may end without the window being closed; what the store
    // holds is then what was saved last, so save it all now.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, &w, [&w](QSessionManager&) { w.SaveSettings(); });
    const int nCode = QApplication::exec();
    return nSignal != 0 ? 128 + nSignal : nCode;
}

} // namespace game
