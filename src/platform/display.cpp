// SPDX-License-Identifier: MIT
// The display's opening watched through Qt's message handler: Qt reports a
// platform it cannot start with a fatal message and aborts once the handler
// returns, so the handler ends the program itself before that, with one line
// that names what went wrong for each platform Qt tried.
//
// Qt tries the platforms of -platform, else of QT_QPA_PLATFORM, else Wayland
// first where WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland", then
// X; on GNOME as anywhere else. As it goes it says of each platform that
// fails whether its plugin was found, and its fatal message lists the plugins
// it found; the line is made from what Qt said, and from that order only
// where Qt said nothing of its attempts.
#include "platform/display.h"

#include "platform/messages.h"
#include <QByteArray>
#include <QList>
#include <QRegularExpression>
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

// A platform that Qt tried and could not start, and whether its plugin was
// there to load.
struct Attempt {
    QString cName;
    bool bFound;
};

std::mutex mHeld;
QtMessageHandler fPrevious = nullptr;
bool bHolding = false;
QString cPlatformArg, cDisplayArg; // -platform and -display, as given
QList<HeldMessage> aHeld;
QList<Attempt> aAttempts;

// The platforms Qt tries, in its order, as the command line and the
// environment ask.
QStringList platformsAsked()
{
    QString cPlatforms = cPlatformArg.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : cPlatformArg;
    if (cPlatforms.isEmpty()) {
        const bool bWayland = qEnvironmentVariableIsSet("WAYLAND_DISPLAY")
                              || qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
        cPlatforms = bWayland ? QStringLiteral("wayland;xcb") : QStringLiteral("xcb");
    }
    QStringList aNames;
    for (const QString& cEntry : cPlatforms.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        aNames << cEntry.section(QLatin1Char(':'), 0, 0).toLower();
    return aNames;
}

// The display a platform would have opened, in words; empty for a platform
// that opens none of its own.
QString displayWords(const QString& cName)
{
    if (cName == QLatin1String("xcb")) {
        const QString cDisplay = cDisplayArg.isEmpty() ? qEnvironmentVariable("DISPLAY") : cDisplayArg;
        return cDisplay.isEmpty() ? QStringLiteral("an X display (DISPLAY is unset)")
                                  : QStringLiteral("the X display \"%1\"").arg(cDisplay);
    }
    if (cName.startsWith(QLatin1String("wayland"))) {
        const QString cDisplay = qEnvironmentVariable("WAYLAND_DISPLAY");
        return cDisplay.isEmpty() ? QStringLiteral("the Wayland display \"wayland-0\" (WAYLAND_DISPLAY is unset)")
                                  : QStringLiteral("the Wayland display \"%1\"").arg(cDisplay);
    }
    return {};
}

// The line for Qt's fatal message: each failed platform's cause, the
// displays that would not open named together.
QByteArray failureLine(const QString& cFatal)
{
    // "Available platform plugins are: xcb, wayland." ends Qt's message
    // when it found any.
    static const QRegularExpression reInstalled(QStringLiteral("Available platform plugins are: ([^\\n]*)\\."));
    QStringList aInstalled = reInstalled.match(cFatal).captured(1).split(QStringLiteral(", "), Qt::SkipEmptyParts);
    aInstalled.sort();

    QList<Attempt> aTried = aAttempts;
    if (aTried.isEmpty())
        for (const QString& c : platformsAsked())
            aTried.append({c, aInstalled.contains(c)});

    // The displays that would not open are named together, in the place of
    // the first of them.
    QStringList aUnopened, aCauses;
    qsizetype nUnopenedAt = -1;
    for (const Attempt& a : aTried) {
        const QString cWords = displayWords(a.cName);
        if (a.bFound && !cWords.isEmpty()) {
            if (aUnopened.isEmpty())
                nUnopenedAt = aCauses.size();
            aUnopened << cWords;
        } else if (a.bFound) {
            aCauses << QStringLiteral("the platform \"%1\" did not start").arg(a.cName);
        } else if (a.cName.startsWith(QLatin1String("wayland"))) {
            aCauses << QStringLiteral("the Wayland platform plugin is not installed (package qt6-wayland)");
        } else if (a.cName == QLatin1String("xcb")) {
            aCauses << QStringLiteral("the X platform plugin is not installed (package libqt6gui6)");
        } else {
            aCauses << QStringLiteral("unknown platform \"%1\" (installed: %2)")
                           .arg(a.cName,
                                aInstalled.isEmpty() ? QStringLiteral("none") : aInstalled.join(QStringLiteral(", ")));
        }
    }
    if (!aUnopened.isEmpty())
        aCauses.insert(nUnopenedAt, QStringLiteral("cannot open ") + aUnopened.join(QLatin1String(" or ")));
    if (aCauses.isEmpty())
        aCauses << QStringLiteral("no platform could be started");
    return programName()
        .append(QStringLiteral(": "))
        .append(aCauses.join(QStringLiteral("; ")))
        .append(QLatin1Char('\n'))
        .toLocal8Bit();
}

void watch(QtMsgType nType, const QMessageLogContext& context, const QString& cText)
{
    if (nType == QtFatalMsg) {
        const QByteArray cLine = failureLine(cText);
        std::fputs(cLine.constData(), stderr);
        std::fflush(stderr);
        // Nothing has been shown or stored yet; there is nothing to tidy.
        std::_Exit(1);
    }
    // Qt's word on each platform that failed: 'Could not find the Qt
    // platform plugin "wayland" in ""', or 'Could not load ... even though
    // it was found.'
    static const QRegularExpression reAttempt(
        QStringLiteral("^Could not (find|load) the Qt platform plugin \"([^\"]*)\""));
    if (const QRegularExpressionMatch m = reAttempt.match(cText); m.hasMatch())
        aAttempts.append({m.captured(2).toLower(), m.captured(1) == QLatin1String("load")});

    std::lock_guard lock(mHeld);
    if (!bHolding) {
        fPrevious(nType, context, cText);
        return;
    }
    aHeld.append({nType, QByteArray(context.file), QByteArray(context.function), QByteArray(context.category),
                  context.line, cText});
}

} // namespace

DisplayOpening::DisplayOpening(int argc, char* argv[])
{
    for (int i = 1; i + 1 < argc; ++i) {
        QByteArray c(argv[i]);
        if (c.startsWith("--"))
            c.remove(0, 1);
        if (c == "-platform")
            cPlatformArg = QString::fromLocal8Bit(argv[i + 1]);
        else if (c == "-display")
            cDisplayArg = QString::fromLocal8Bit(argv[i + 1]);
    }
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
    aAttempts.clear();
    bHolding = false;
    fPrevious = nullptr;
}

} // namespace platform
