// SPDX-License-Identifier: MIT
// The native store where it is a file: Linux, and every system but Windows.
#include "platform/nativesettings.h"

#include <QSettings>

namespace platform {

std::shared_ptr<QSettings> openNativeSettings(const QString& cApp)
{
    return std::make_shared<QSettings>(QSettings::NativeFormat, QSettings::UserScope, cApp);
}

QString nativeStoreRefusal()
{
    return QString();
}

QString nativeStoreName()
{
    return QString();
}

} // namespace platform
