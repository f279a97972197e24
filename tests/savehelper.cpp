// A game process for the store tests, run on an INI file:
//   savehelper run <file> [play]   start the game, print what it read, play
//                                  a game to its high-score check if asked,
//                                  close the window and print whether the
//                                  store took the save
//   savehelper exit <file>         start the game on the old values, hold the
//                                  new ones in memory and close, which saves
//   savehelper loop <file>         save the old and the new values in turn,
//                                  without end
// "saving" on standard output marks the moment the first save begins.
#include "game/form1.h"
#include "platform/random.h"
#include "platform/settingsstore.h"
#include "savevalues.h"
#include "scores/util.h"
#include "storeplay.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

namespace {

void say(const QString& c)
{
    std::fputs(c.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3)
        return 2;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    qInstallMessageHandler(quiet);
    const QString cMode = QString::fromLocal8Bit(argv[1]);
    platform::NativeStore store(QString::fromLocal8Bit(argv[2]));
    platform::ScriptedRandom rnd = platform::ScriptedRandom::ofTypes({2});
    util::setRandomSource(&rnd);

    if (cMode == QLatin1String("loop")) {
        for (bool bNew = true;; bNew = !bNew) {
            savevalues::write(store, bNew ? savevalues::newValues() : savevalues::oldValues());
            store.flush();
            static bool bSaid = false;
            if (!bSaid) {
                say(QStringLiteral("saving"));
                bSaid = true;
            }
        }
    }

    game::Form1 w(game::kBuild121, store);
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
    say(QStringLiteral("saved=%1").arg(store.flush() ? 1 : 0));
    util::setRandomSource(nullptr);
    return 0;
}
