// SPDX-License-Identifier: MIT
// Windows: the settings are a registry key, and Qt's platform and scale are
// all the environment changes.
#include "platform/environment.h"

namespace platform {

namespace {

constexpr EnvironmentRule kEnvironment[] = {
    {"QT_QPA_PLATFORM", "the platform Qt draws with and its options, instead of windows:\n"
                        "windows:fontengine=freetype, offscreen, ..."},
    {"QT_SCALE_FACTOR", "a scale for the windows on top of the display's own (1.5, 2, ...)"},
};

} // namespace

std::span<const EnvironmentRule> environmentRead()
{
    return kEnvironment;
}

const char* storeKind()
{
    return "Registry key";
}

} // namespace platform
