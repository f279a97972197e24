// SPDX-License-Identifier: MIT
// The notice box: a modeless QMessageBox that deletes itself on closing.
#include "platform/notice.h"

#include <QMessageBox>

namespace platform {

void showNotice(QWidget* owner, const QString& cCaption, const QString& cText)
{
    auto* box = new QMessageBox(QMessageBox::Warning, cCaption, cText, QMessageBox::Ok, owner);
    box->setObjectName(QString::fromLatin1(kNoticeName));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void showNoticeAndWait(const QString& cCaption, const QString& cText)
{
    QMessageBox box(QMessageBox::Warning, cCaption, cText, QMessageBox::Ok);
    box.setObjectName(QString::fromLatin1(kNoticeName));
    box.exec();
}

} // namespace platform
