// SPDX-License-Identifier: MIT
// Where the answers of the command line (--help, --version, a wrong option)
// reach the player. On Linux they are standard output and standard error. A
// Windows game has no console of its own: there they go to the standard
// handle the program was given (a pipe or a file), else to the console it
// was started from, else (started from the desktop) into a message box.
#pragma once

#include <QString>

namespace platform {

// cText ends with a newline; bFault: the answer to a wrong command line, on
// standard error; cProgram names the box's title.
void writeAnswer(const QString& cProgram, bool bFault, const QString& cText);

} // namespace platform
