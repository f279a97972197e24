// SPDX-License-Identifier: MIT
// Reading the command line with Qt's parser, before any application object.
// Qt's options must be known to the parser, or it would refuse them as
// unknown; they are listed here and hidden from the help.
#include "platform/commandline.h"

#include "platform/console.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

namespace platform {

namespace {

// What Qt's application objects and its X platform take from the command
// line: options with a value, then options without one.
constexpr const char* kQtValueOptions[] = {"platform",
                                           "platformpluginpath",
                                           "platformtheme",
                                           "plugin",
                                           "qwindowgeometry",
                                           "qwindowicon",
                                           "qwindowtitle",
                                           "session",
                                           "style",
                                           "stylesheet",
                                           "qmljsdebugger",
                                           "display",
                                           "name",
                                           "visual",
                                           "geometry",
                                           "icon",
                                           "title"};
constexpr const char* kQtFlagOptions[] = {"reverse", "testability", "widgetcount", "nograb", "dograb"};

} // namespace

int readCommandLine(int argc, char* argv[], const ProgramText& text)
{
    QStringList aArgs;
    for (int i = 0; i < argc; ++i)
        aArgs << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    // Qt's options are words after one dash ("-platform xcb"), so every word
    // after a dash is an option's name: -help is --help, -h is -h.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(text.cAbout);
    const QCommandLineOption optHelp(
        {QStringLiteral("h"), QStringLiteral("help")},
        QStringLiteral("Show the keys, the options, where the settings are kept and the environment, and exit."));
    const QCommandLineOption optVersion({QStringLiteral("v"), QStringLiteral("version")},
                                        QStringLiteral("Show the program's name and version, and exit."));
    parser.addOption(optHelp);
    parser.addOption(optVersion);
    for (const char* c : kQtValueOptions) {
        QCommandLineOption opt(QString::fromLatin1(c), QString(), QStringLiteral("value"));
        opt.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(opt);
    }
    for (const char* c : kQtFlagOptions) {
        QCommandLineOption opt(QString::fromLatin1(c));
        opt.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(opt);
    }

    QString cFault;
    if (!parser.parse(aArgs))
        cFault = parser.errorText();
    else if (!parser.positionalArguments().isEmpty())
        cFault = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first());
    if (cFault.isEmpty() && !parser.isSet(optHelp) && !parser.isSet(optVersion))
        return -1;

    // A console application object named after the program: the parser takes
    // the usage line's name from it, and it needs no display.
    QByteArray cName = text.cName.toLocal8Bit();
    int nArgc = 1;
    char* aArgv[] = {cName.data(), nullptr};
    QCoreApplication app(nArgc, aArgv);

    if (!cFault.isEmpty()) {
        // "Unknown option 'x'." reads as a clause of the program's line.
        cFault[0] = cFault[0].toLower();
        if (cFault.endsWith(QLatin1Char('.')))
            cFault.chop(1);
        writeAnswer(text.cName, true,
                    QStringLiteral("%1: %2\n%3\nTry '%1 --help' for the keys and the options.\n")
                        .arg(text.cName, cFault, parser.helpText().section(QLatin1Char('\n'), 0, 0)));
        return 2;
    }
    if (parser.isSet(optHelp))
        writeAnswer(text.cName, false, parser.helpText() + text.fMore());
    else
        writeAnswer(text.cName, false, text.cName + QLatin1Char(' ') + text.cVersion + QLatin1Char('\n'));
    return 0;
}

} // namespace platform
