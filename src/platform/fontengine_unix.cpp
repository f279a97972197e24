// SPDX-License-Identifier: MIT
// Linux: fontconfig and FreeType are the only engine.
#include "platform/fontengine.h"

namespace platform {

void chooseFontEngine(int, char*[])
{}

} // namespace platform
