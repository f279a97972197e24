// SPDX-License-Identifier: MIT
// The host system's own per-user store of an application key, as QSettings
// offers it: a file on Linux, the registry on Windows.
#pragma once

#include <QString>
#include <memory>

class QSettings;

namespace store {

// The host's native store of cApp. On Linux $XDG_CONFIG_HOME/<cApp>.conf with
// a group for each section; on Windows the registry key
// HKEY_CURRENT_USER\Software\<cApp>, with a subkey for each section and a
// string value for each key.
std::shared_ptr<QSettings> openNativeSettings(const QString& cApp);

// The registry key that holds the store of cApp on Windows, as messages
// name it.
inline QString registryKey(const QString& cApp)
{
    return QStringLiteral("HKEY_CURRENT_USER\\Software\\") + cApp;
}

} // namespace store
