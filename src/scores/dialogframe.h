// SPDX-License-Identifier: MIT
// What the four small windows share besides their fixed border
// (platform/dialogs.h): the black background and the making of their labels
// and buttons. Places of controls are in twips inside the client area.
#pragma once

#include "platform/accessibility.h"
#include "platform/colours.h"
#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/twips.h"

#include <QDialog>
#include <QLabel>
#include <QPalette>
#include <QPushButton>

namespace scores {

inline void paintBlack(QWidget* w)
{
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colours::kBlack);
    w->setPalette(pal);
    w->setAutoFillBackground(true);
}

inline QPushButton* makeButton(const QString& cName, const QString& cCaption, double dPoints, const QRect& place,
                               QWidget* parent)
{
    auto* b = new QPushButton(cCaption, parent);
    b->setObjectName(cName);
    b->setFont(fonts::arialBlack(dPoints));
    b->setGeometry(place);
    return b;
}

} // namespace scores
