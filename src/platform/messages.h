// SPDX-License-Identifier: MIT
// One-line messages on standard error, each led by the name of the program
// that speaks ("kelvarin: ..." or "kelvarin-1.2: ..."). The name is set once
// at start-up, before any other thread runs; a line may then be told from any
// thread.
#pragma once

#include <QString>

namespace platform {

void setProgramName(const QString& cName);
QString programName();

// Writes "<program>: <cLine>" and a line break to standard error.
void tellError(const QString& cLine);

} // namespace platform
