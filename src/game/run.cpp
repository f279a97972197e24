// Program start: the Fusion style with its own palette, the settings store,
// and the main window centred on the screen.
#include "game/run.h"

#include "game/form1.h"
#include "game/pictures.h"
#include "platform/settingsstore.h"
#include "platform/signals.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSessionManager>
#include <QStyle>
#include <QStyleFactory>
#include <cstdio>
#include <cstdlib>

namespace game {

void applyLook()
{
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QApplication::setPalette(QApplication::style()->standardPalette());
}

int run(int argc, char* argv[], const Build& build)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr
        && std::getenv("WAYLAND_DISPLAY") == nullptr) {
#if defined(Q_OS_LINUX)
        std::fprintf(stderr, "kelvarin: no display to show the game on (DISPLAY and WAYLAND_DISPLAY are unset)\n");
        return 1;
#endif
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kelvarin QX"));
    QApplication::setApplicationVersion(QString::fromLatin1(build.cCaption).section(QLatin1Char('v'), -1));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(build.cDesktopId));
    QApplication::setWindowIcon(windowIcon());
    applyLook();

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
