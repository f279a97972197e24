// SPDX-License-Identifier: MIT
// The page in a browser. The canvas is the one screen Qt draws on, and Qt
// shows a main window over its whole screen; a canvas of the window's own
// size therefore draws the window as designed. The page (page.html.in)
// centres the canvas and keeps it hidden until the game stands.
#include "platform/page.h"

#include <QByteArray>
#include <QWidget>
#include <emscripten.h>
#include <emscripten/html5.h>

namespace platform {

namespace {

EM_JS(void, kq_fit_canvas, (int nWidth, int nHeight, const char* cTitle), {
    const canvas = document.getElementById("screen");
    document.title = UTF8ToString(cTitle);
    if (!canvas)
        return;
    canvas.style.width = nWidth + "px";
    canvas.style.height = nHeight + "px";
    if (Module.qtResizeContainerElement)
        Module.qtResizeContainerElement(canvas);
    else
        window.dispatchEvent(new Event("resize"));
});

std::function<void()>& pageSave()
{
    static std::function<void()> f;
    return f;
}

EM_BOOL pageHidden(int, const EmscriptenVisibilityChangeEvent* e, void*)
{
    if (e->hidden && pageSave())
        pageSave()();
    return EM_FALSE;
}

const char* pageLeft(int, const void*, void*)
{
    if (pageSave())
        pageSave()();
    return nullptr; // no question to the player: leaving is never refused
}

} // namespace

void fitPageToWindow(QWidget& w)
{
    const QSize s = w.size();
    kq_fit_canvas(s.width(), s.height(), w.windowTitle().toUtf8().constData());
}

void saveWhenPageCloses(std::function<void()> fSave)
{
    pageSave() = std::move(fSave);
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, pageHidden);
    emscripten_set_beforeunload_callback(nullptr, pageLeft);
}

} // namespace platform
