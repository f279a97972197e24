// SPDX-License-Identifier: MIT
// Linux: the X or Wayland display, the platform, and the folder of the
// settings file.
#include "platform/environment.h"

namespace platform {

namespace {

constexpr EnvironmentRule kEnvironment[] = {
    {"WAYLAND_DISPLAY", "the Wayland display; when it is set (or XDG_SESSION_TYPE is\n"
                        "wayland), Qt tries Wayland first, then X"},
    {"DISPLAY", "the X display to show the window on"},
    {"QT_QPA_PLATFORM", "the platform Qt draws with, instead: xcb, wayland, ..."},
    {"XDG_CONFIG_HOME", "the folder of the settings file (~/.config when unset)"},
};

} // namespace

std::span<const EnvironmentRule> environmentRead()
{
    return kEnvironment;
}

const char* storeKind()
{
    return "Settings file";
}

} // namespace platform
