// SPDX-License-Identifier: MIT
// The display's opening watched through Qt's message handler: Qt reports a
// platform it cannot start with a fatal message and aborts once the handler
// returns, so the handler ends the program itself before that.
#include "platform/display.h"

#include <QByteArray>
#include <QList>
#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform {

namespace {

struct HeldMessage {
    QtMsgType nType;
    QByteArray cFile, cFunction, cCategory;
    int nLine;
    QString cText;
};

std::mutex mHeld;
QtMessageHandler fPrevious = nullptr;
bool bHolding = false;
QByteArray cFailure; // the line printed when the display cannot be opened
QList<HeldMessage> aHeld;

// The display each platform Qt will try would open, in words, in Qt's order:
// -platform, else QT_QPA_PLATFORM, else the session's type, with X last.
QString displayWords(int argc, char* argv[])
{
    QString cPlatforms, cXDisplay = qEnvironmentVariable("DISPLAY");
    for (int i = 1; i + 1 < argc; ++i) {
        QByteArray c(argv[i]);
        if (c.startsWith("--"))
            c.remove(0, 1);
        if (c == "-platform")
            cPlatforms = QString::fromLocal8Bit(argv[i + 1]);
        else if (c == "-display")
            cXDisplay = QString::fromLocal8Bit(argv[i + 1]);
    }
    if (cPlatforms.isEmpty())
        cPlatforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (cPlatforms.isEmpty()) {
        const QString cDesktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP")
                                  + qEnvironmentVariable("XDG_SESSION_DESKTOP");
        const bool bWayland = qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")
                              && !cDesktops.contains(QLatin1String("gnome"), Qt::CaseInsensitive);
        cPlatforms = bWayland ? QStringLiteral("wayland;xcb") : QStringLiteral("xcb");
    }

    QStringList aWords;
    for (const QString& cEntry : cPlatforms.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString cName = cEntry.section(QLatin1Char(':'), 0, 0);
        if (cName == QLatin1String("xcb")) {
            aWords << (cXDisplay.isEmpty() ? QStringLiteral("an X display (DISPLAY is unset)")
                                           : QStringLiteral("the X display \"%1\"").arg(cXDisplay));
        } else if (cName.startsWith(QLatin1String("wayland"))) {
            const QString c = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
            aWords << QStringLiteral("the Wayland display \"%1\"").arg(c);
        } else {
            aWords << QStringLiteral("the display of Qt's platform \"%1\"").arg(cName);
        }
    }
    return aWords.join(QLatin1String(" or "));
}

void watch(QtMsgType nType, const QMessageLogContext& context, const QString& cText)
{
    if (nType == QtFatalMsg) {
        std::fputs(cFailure.constData(), stderr);
        std::fflush(stderr);
        // Nothing has been shown or stored yet; there is nothing to tidy.
        std::_Exit(1);
    }
    std::lock_guard lock(mHeld);
    if (!bHolding) {
        fPrevious(nType, context, cText);
        return;
    }
    aHeld.append({nType, QByteArray(context.file), QByteArray(context.function), QByteArray(context.category),
                  context.line, cText});
}

} // namespace

DisplayOpening::DisplayOpening(const QString& cProgram, int argc, char* argv[])
{
    cFailure = QStringLiteral("%1: cannot open %2\n").arg(cProgram, displayWords(argc, argv)).toLocal8Bit();
    // Asked for the plugins' own account, Qt says it as it goes.
    bHolding = !qEnvironmentVariableIsSet("QT_DEBUG_PLUGINS");
    fPrevious = qInstallMessageHandler(watch);
}

DisplayOpening::~DisplayOpening()
{
    opened();
}

void DisplayOpening::opened()
{
    if (fPrevious == nullptr)
        return;
    qInstallMessageHandler(fPrevious);
    std::lock_guard lock(mHeld);
    for (const HeldMessage& m : aHeld) {
        const QMessageLogContext context(m.cFile.isEmpty() ? nullptr : m.cFile.constData(), m.nLine,
                                         m.cFunction.isEmpty() ? nullptr : m.cFunction.constData(),
                                         m.cCategory.isEmpty() ? nullptr : m.cCategory.constData());
        fPrevious(m.nType, context, m.cText);
    }
    aHeld.clear();
    bHolding = false;
    fPrevious = nullptr;
}

} // namespace platform
