// SPDX-License-Identifier: MIT
// The native store where it is a file: Linux, and every system but Windows.
#include "store/nativesettings.h"

#include <QSettings>

namespace store {

std::shared_ptr<QSettings> openNativeSettings(const QString& cApp)
{
    return std::make_shared<QSettings>(QSettings::NativeFormat, QSettings::UserScope, cApp);
}

QString nativeStoreRefusal()
{
    return QString();
}

QString nativeStoreName(const QString& cApp)
{
    return registryKey(cApp);
}

} // namespace store
