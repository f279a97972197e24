// SPDX-License-Identifier: MIT
// The desktop has no page: the window is the window system's own.
#include "platform/page.h"

namespace platform {

void preparePage()
{}

bool pageWaits()
{
    return false;
}

void handToWaitingPage(std::function<void()> f)
{
    f();
}

void fitPageToWindow(QWidget&)
{}

void saveWhenPageCloses(std::function<void()>)
{}

} // namespace platform
