// SPDX-License-Identifier: MIT
// Windows: the FreeType engine where the system has no "Arial Black", as the
// fonts it has registered show.
#include "platform/fontengine.h"

#include <QByteArray>
#include <cstring>
#include <windows.h>

namespace platform {

void chooseFontEngine(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        return;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0)
            return;
    wchar_t aFile[MAX_PATH];
    DWORD nSize = sizeof aFile;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Fonts",
                     L"Arial Black (TrueType)", RRF_RT_REG_SZ, nullptr, aFile, &nSize)
        == ERROR_SUCCESS)
        return;
    qputenv("QT_QPA_PLATFORM", "windows:fontengine=freetype");
}

} // namespace platform
