// SPDX-License-Identifier: MIT
// The command line's answers on standard output or standard error.
#include "platform/console.h"

#include <cstdio>

namespace platform {

void writeAnswer(const QString&, bool bFault, const QString& cText)
{
    std::FILE* f = bFault ? stderr : stdout;
    std::fputs(cText.toLocal8Bit().constData(), f);
    std::fflush(f);
}

} // namespace platform
