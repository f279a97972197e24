// SPDX-License-Identifier: MIT
// The page in a browser. The canvas is the one screen Qt draws on, and Qt
// shows a main window over its whole screen; a canvas of the window's own
// size therefore draws the window as designed. The page (page.html.in)
// centres the canvas and keeps it hidden until the game stands.
//
// The small windows' exec() runs a nested event loop, which asyncify lets
// wait for the browser's next event: the wasm stack is put aside and taken up
// again. Qt's loop waits only while no posted event is pending, but an
// event it may not deliver at that depth stays pending for the whole of the
// nested loop (a deferred delete posted before it, as the closing menu's
// animation posts one), so the loop would run without ever waiting and hold
// the page. The dispatcher here waits as well when what is pending is what
// the last pass left undelivered.
//
// While a small window's loop waits, the browser still calls in for its
// timers, and Qt runs them at once, on top of the waiting loop's stack put
// aside. A tick that opened a second small window there (the name window of
// a game that ends behind the about window) could not wait in its turn:
// asyncify puts one stack aside at a time. The game's timers therefore hand
// such a tick to the waiting loop (pageWaits()), which wakes and runs it on
// its own stack, where a window it opens waits like the first.
#include "platform/page.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QGuiApplication>
#include <QWidget>
#include <QtCore/private/qabstracteventdispatcher_p.h>
#include <QtCore/private/qeventdispatcher_wasm_p.h>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <qpa/qwindowsysteminterface.h>
#include <vector>

// Defined by Qt's event dispatcher for the browser: puts the stack aside
// until the dispatcher is woken (a posted event, a timer, an input event).
// False when a wait is already under way, which asyncify allows only once.
bool qt_asyncify_suspend();
// Takes the stack put aside up again; false when none is.
bool qt_asyncify_resume();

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

// The game has ended (its window closed): the page says so, since the
// program cannot end the page.
EM_JS(void, kq_page_ended, (), {
    if (window.kqEnded)
        window.kqEnded();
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

bool bWaiting = false; // the page waits in a small window's loop

// Work handed to the waiting loop, and whether a wake is on its way.
std::vector<std::function<void()>>& handedOver()
{
    static std::vector<std::function<void()>> a;
    return a;
}
bool bWakeDue = false;

// Wakes the waiting loop from a task of the browser's own, on an empty stack:
// taken up from within a call of the program, the loop's stack would be laid
// over the caller's.
void wakeLater(void*)
{
    bWakeDue = false;
    if (bWaiting)
        qt_asyncify_resume();
}

class PageDispatcher final : public QEventDispatcherWasm {
public:
    bool processEvents(QEventLoop::ProcessEventsFlags flags) override
    {
        // The application's own loop runs as the browser's; only the small
        // windows' loops wait.
        if (!flags.testFlag(QEventLoop::WaitForMoreEvents) || flags.testFlag(QEventLoop::ApplicationExec)) {
            nLeft = 0;
            return QEventDispatcherWasm::processEvents(flags);
        }
        const qsizetype nPending = qGlobalPostedEventsCount();
        if (nPending == 0 || nPending == nLeft) {
            bWaiting = true;
            qt_asyncify_suspend();
            bWaiting = false;
            std::vector<std::function<void()>> aWork;
            aWork.swap(handedOver());
            for (const auto& f : aWork)
                f();
        }
        const bool bMore = QEventDispatcherWasm::processEvents(flags & ~QEventLoop::WaitForMoreEvents);
        nLeft = qGlobalPostedEventsCount();
        return bMore;
    }

protected:
    // As the web platform's own dispatcher: the window system's queued
    // events (focus, activation, exposure) are delivered with the others.
    void processWindowSystemEvents(QEventLoop::ProcessEventsFlags flags) override
    {
        QWindowSystemInterface::sendWindowSystemEvents(flags);
    }

private:
    qsizetype nLeft = 0; // posted events left undelivered by the last pass
};

} // namespace

bool pageWaits()
{
    return bWaiting;
}

void handToWaitingPage(std::function<void()> f)
{
    handedOver().push_back(std::move(f));
    if (!bWakeDue) {
        bWakeDue = true;
        emscripten_async_call(wakeLater, nullptr, 0);
    }
}

void preparePage()
{
    QCoreApplication::setEventDispatcher(new PageDispatcher);
}

void fitPageToWindow(QWidget& w)
{
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, qApp, [] { kq_page_ended(); });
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
