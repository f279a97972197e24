// SPDX-License-Identifier: MIT
// What the programs' --help says of the platform they run on: where the
// settings are kept, and the environment variables read there (by Qt), each
// with what it does. On Linux the manual page's ENVIRONMENT names the same
// variables; tst_keytable holds the two together.
#pragma once

#include <span>

namespace platform {

struct EnvironmentRule {
    const char* cName; // "DISPLAY"
    const char* cDoes; // what it does, as --help says it; lines after the first break at '\n'
};

// The variables of this platform, in the order --help lists them.
std::span<const EnvironmentRule> environmentRead();

// How --help names the settings' place before giving it: "Settings file".
const char* storeKind();

} // namespace platform
