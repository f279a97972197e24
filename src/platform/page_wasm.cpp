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

// Defined by Qt's event dispatcher for the browser: puts the stack aside
// until the dispatcher is woken (a posted event, a timer, an input event).
// False when a wait is already under way, which asyncify allows only once.
bool qt_asyncify_suspend();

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

// The browser draws the faces with FreeType's full hinting unless a font
// asks otherwise; Linux draws them with fontconfig's slight hinting, which
// is vertical hinting. Every widget's font asks for that, so that the texts
// are the same pixels as on Linux.
void hintAsLinux(QWidget* w)
{
    QFont f = w->font();
    if (f.hintingPreference() == QFont::PreferVerticalHinting && f.resolveMask() & QFont::HintingPreferenceResolved)
        return;
    f.setHintingPreference(QFont::PreferVerticalHinting);
    w->setFont(f);
}

class Hinting final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Polish && o->isWidgetType())
            hintAsLinux(static_cast<QWidget*>(o));
        return false;
    }
};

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

class PageDispatcher final : public QEventDispatcherWasm {
public:
    bool processEvents(QEventLoop::ProcessEventsFlags flags) override
    {
        const bool bWait = flags.testFlag(QEventLoop::WaitForMoreEvents);
        const qsizetype nPending = qGlobalPostedEventsCount();
        if (!bWait || nPending == 0) {
            nLeft = 0;
            return QEventDispatcherWasm::processEvents(flags);
        }
        if (nPending == nLeft)
            qt_asyncify_suspend();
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

void preparePage()
{
    QCoreApplication::setEventDispatcher(new PageDispatcher);
}

void fitPageToWindow(QWidget& w)
{
    qApp->installEventFilter(new Hinting(qApp));
    const QWidgetList aAll = QApplication::allWidgets();
    for (QWidget* c : aAll)
        hintAsLinux(c);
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
