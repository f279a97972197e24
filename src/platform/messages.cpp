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
    // One write a line, so that lines told from two threads do not mix.
    const QByteArray b = (cProgram + QStringLiteral(": ") + cLine + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(b.constData(), 1, static_cast<std::size_t>(b.size()), stderr);
    std::fflush(stderr);
}

} // namespace platform
