// SPDX-License-Identifier: MIT
// The command line's answers on Windows, where the game is a windowed program:
// the standard handle it was given, the console of the program that started
// it, or a message box.
#include "platform/console.h"

#include <QRegularExpression>
#include <QStringList>
#include <windows.h>

namespace platform {

namespace {

// A handle the parent gave the program for its output: a pipe, a file or a
// console. A program started from the desktop has none.
bool usable(HANDLE h)
{
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

bool writeTo(HANDLE h, const QString& cText)
{
    DWORD nMode = 0;
    if (GetConsoleMode(h, &nMode)) {
        const std::wstring w = cText.toStdWString();
        DWORD nDone = 0;
        return WriteConsoleW(h, w.data(), DWORD(w.size()), &nDone, nullptr) != 0;
    }
    // Lines end as Windows text files end them.
    QString cLines = cText;
    cLines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const QByteArray a = cLines.toLocal8Bit();
    DWORD nDone = 0;
    return WriteFile(h, a.constData(), DWORD(a.size()), &nDone, nullptr) != 0;
}

} // namespace

void writeAnswer(const QString& cProgram, bool bFault, const QString& cText)
{
    const HANDLE h = GetStdHandle(bFault ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
    if (usable(h) && writeTo(h, cText))
        return;
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        const HANDLE hConsole = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        // The console gave its prompt back when the windowed program started:
        // the answer begins on a line of its own.
        const bool bDone = hConsole != INVALID_HANDLE_VALUE && writeTo(hConsole, QLatin1Char('\n') + cText);
        if (hConsole != INVALID_HANDLE_VALUE)
            CloseHandle(hConsole);
        FreeConsole();
        if (bDone)
            return;
    }
    // Started from the desktop: a box, which wraps its own lines in a
    // proportional face. The text's lines are joined back into paragraphs
    // after the usage line (a line indented deeper than an entry continues
    // it), and the columns of the tables are set apart by tabs.
    QStringList aLines;
    for (const QString& cLine : cText.trimmed().split(QLatin1Char('\n'))) {
        const bool bGoesOn = aLines.size() > 1 && !aLines.last().isEmpty() && !cLine.trimmed().isEmpty()
                             && (cLine.startsWith(QStringLiteral("          "))
                                 || (!cLine.startsWith(QLatin1Char(' ')) && !aLines.last().startsWith(QLatin1Char(' '))
                                     && !aLines.last().endsWith(QLatin1Char(':'))));
        if (bGoesOn)
            aLines.last() += QLatin1Char(' ') + cLine.trimmed();
        else
            aLines << cLine;
    }
    QString cBox = aLines.join(QLatin1Char('\n'));
    cBox.replace(QRegularExpression(QStringLiteral("(\\S) {2,}(?=\\S)")), QStringLiteral("\\1\t"));
    const std::wstring wText = cBox.toStdWString();
    const std::wstring wTitle = cProgram.toStdWString();
    MessageBoxW(nullptr, wText.c_str(), wTitle.c_str(), MB_OK | (bFault ? MB_ICONWARNING : MB_ICONINFORMATION));
}

} // namespace platform
