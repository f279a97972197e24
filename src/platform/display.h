// SPDX-License-Identifier: MIT
// Opening the display. When Qt's platform plugin cannot connect, Qt ends the
// program with abort() after a screenful of advice on reinstalling it. While
// a DisplayOpening lives, Qt's messages are held back and that ending becomes
// one line naming the display, with exit status 1; opened() lets the held
// messages out once the application object stands.
#pragma once

#include <QString>

namespace platform {

class DisplayOpening {
public:
    DisplayOpening(int argc, char* argv[]);
    ~DisplayOpening();
    DisplayOpening(const DisplayOpening&) = delete;
    DisplayOpening& operator=(const DisplayOpening&) = delete;

    void opened();
};

} // namespace platform
