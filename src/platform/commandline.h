// SPDX-License-Identifier: MIT
// The programs' command line. It is read before the application object
// exists, so that --help and --version answer without a display; Qt's own
// options (-platform, -display, -style and the rest) are accepted and left in
// argv for the application object, which takes them out itself.
#pragma once

#include <QString>
#include <functional>

namespace platform {

struct ProgramText {
    QString cName;    // as typed to start it: "kelvarin"
    QString cVersion; // "1.2.1"
    QString cAbout;   // --help: the lines under the usage line
    // --help: the lines after the options, made only when asked for (they
    // may name files, which a start of the game need not look up)
    std::function<QString()> fMore;
};

// What the command line asks for: -1 to go on and start the game; otherwise
// the exit status, once the help or the version (0), or a fault and the
// usage (2), has been printed.
int readCommandLine(int argc, char* argv[], const ProgramText& text);

} // namespace platform
