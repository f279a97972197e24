// SPDX-License-Identifier: MIT
// The page around the game, where the game runs in a browser. There the
// window system is one canvas in a web page: the main window fills it, the
// small windows are drawn inside it, and the page may be closed, reloaded or
// left at any moment without the window being closed. On the desktop these
// do nothing.
#pragma once

#include <functional>

class QWidget;

namespace platform {

// Call first, before the application object is made. In a browser it gives
// the page's event loop a way out of a wait that Qt's own loop misses (see
// page_wasm.cpp), so that a small window's exec() waits for the player
// instead of holding the page.
void preparePage();

// True while the page waits for a small window's answer: a timer's tick
// then goes to that window's loop to run (see page_wasm.cpp). Always false
// on the desktop.
bool pageWaits();
// Runs f in the waiting window's loop, woken for it.
void handToWaitingPage(std::function<void()> f);

// Gives the canvas the main window's own size, so that the window is drawn
// as designed, in the middle of the page and not stretched over it, and
// gives the page the window's title. When the window closes, the page says
// that the game has ended. Call once the window has its size.
void fitPageToWindow(QWidget& w);

// Calls fSave whenever the page is hidden, reloaded, closed or left, the
// last moments at which what it holds can still be written.
void saveWhenPageCloses(std::function<void()> fSave);

} // namespace platform
