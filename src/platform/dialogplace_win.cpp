// SPDX-License-Identifier: MIT
// Dialogs centred on their owner on Windows. Qt places a dialog by a guess
// at the frame's size from other windows, which it drops for frames of 10 px
// and more (Windows 10 at 150 % scaling, Wine's own frames), and then puts it
// off centre; here each dialog that Qt would place is placed by its real
// frame, its centre on the centre of its owner's frame, the same place that
// Qt's guess gives on Linux. Installed in every program that links the game,
// before any window exists.
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace platform {

namespace {

class DialogPlacement : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* pDialog = qobject_cast<QDialog*>(watched);
        if (!pDialog || !pDialog->isWindow() || pDialog->testAttribute(Qt::WA_Moved) || !pDialog->parentWidget())
            return false;
        const QWidget* pOwner = pDialog->parentWidget()->window();
        QRect r = pDialog->frameGeometry();
        r.moveCenter(pOwner->frameGeometry().center());
        // A window's position is its frame's. Moving it tells Qt not to
        // place it; once shown it counts as placed by no one again, so that
        // the next show centres it afresh, as Qt does.
        pDialog->move(r.topLeft());
        QTimer::singleShot(0, pDialog, [d = QPointer<QDialog>(pDialog)] {
            if (d)
                d->setAttribute(Qt::WA_Moved, false);
        });
        return false;
    }
};

} // namespace

} // namespace platform

static void installDialogPlacement()
{
    if (QGuiApplication::platformName() != QLatin1String("windows"))
        return;
    qApp->installEventFilter(new platform::DialogPlacement);
}

Q_COREAPP_STARTUP_FUNCTION(installDialogPlacement)
