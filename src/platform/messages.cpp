// SPDX-License-Identifier: MIT
// Standard error's lines, led by the program's name.
#include "platform/messages.h"

#include <cstdio>

namespace platform {

namespace {
QString cProgram = QStringLiteral("kelvarin");
} // namespace

void setProgramName(const QString& cName)
{
    cProgram = cName;
}

QString programName()
{
    return cProgram;
}

void tellError(const QString& cLine)
{
    // One call a line, so that lines told from two threads do not mix.
    std::fprintf(stderr, "%s: %s\n", cProgram.toLocal8Bit().constData(), cLine.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace platform
