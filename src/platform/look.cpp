// SPDX-License-Identifier: MIT
// The kept look: an application-wide event filter that puts the style,
// palette, font and icon theme back whenever a palette, font or theme change
// reaches the application, before any widget repaints in the new colours.
#include "platform/look.h"

#include <QApplication>
#include <QEvent>
#include <QIcon>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

namespace platform {

namespace {

// The widget classes that Qt gives a platform theme's palette of its own.
constexpr const char* kThemedPaletteClasses[] = {
    "QToolButton",      "QAbstractButton", "QCheckBox", "QRadioButton", "QHeaderView", "QAbstractItemView",
    "QMessageBoxLabel", "QTabBar",         "QLabel",    "QGroupBox",    "QMenu",       "QMenuBar",
    "QTextEdit",        "QTextControl",    "QLineEdit",
};

// The widget classes that Qt gives a platform theme's font of its own.
constexpr const char* kThemedFontClasses[] = {
    "QMenu",
    "QMenuBar",
    "QMenuItem",
    "QMessageBox",
    "QLabel",
    "QTipLabel",
    "QStatusBar",
    "QMdiSubWindowTitleBar",
    "QDockWidgetTitle",
    "QPushButton",
    "QCheckBox",
    "QRadioButton",
    "QToolButton",
    "QAbstractItemView",
    "QListView",
    "QHeaderView",
    "QListBox",
    "QComboMenuItem",
    "QComboLineEdit",
    "QSmallFont",
    "QMiniFont",
};

// Qt's own icons, which a desktop without an icon theme shows: the message
// boxes' warning sign among them.
const QString kIconTheme = QStringLiteral("hicolor");

// Fusion, with the title of an active menu bar drawn as the title of an open
// menu. Fusion marks a title only while its menu is open, so a menu bar made
// active from the keyboard (a tap of Alt, or F10) would show nothing while
// it holds the keys. A title under the mouse stays unmarked, as in Fusion:
// only a menu bar that has the focus has been made active.
class LookStyle final : public QProxyStyle {
public:
    LookStyle()
        : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
    {}

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_MenuBarItem && (option->state & State_Selected) && widget && widget->hasFocus()) {
            if (const auto* pItem = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                QStyleOptionMenuItem opt(*pItem);
                opt.state |= State_Sunken;
                QProxyStyle::drawControl(element, &opt, painter, widget);
                return;
            }
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

class LookKeeper final : public QObject {
public:
    explicit LookKeeper(QObject* parent)
        : QObject(parent)
        , pPalette(lightPalette())
        , fFont(plainFont())
    {}

    // Puts back what differs from the kept look; what is already kept is left
    // alone, so a change that changes nothing sends no further events.
    void restore()
    {
        if (bRestoring)
            return;
        bRestoring = true;
        if (dynamic_cast<LookStyle*>(QApplication::style()) == nullptr)
            QApplication::setStyle(new LookStyle);
        // The application's palette and font first: setting them also drops
        // every class's own, where they differed.
        if (!same(QApplication::palette(), pPalette))
            QApplication::setPalette(pPalette);
        for (const char* c : kThemedPaletteClasses)
            if (!same(QApplication::palette(c), pPalette))
                QApplication::setPalette(pPalette, c);
        if (QApplication::font() != fFont)
            QApplication::setFont(fFont);
        for (const char* c : kThemedFontClasses)
            if (QApplication::font(c) != fFont)
                QApplication::setFont(fFont, c);
        if (QIcon::themeName() != kIconTheme)
            QIcon::setThemeName(kIconTheme);
        bRestoring = false;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ApplicationPaletteChange:
        case QEvent::ApplicationFontChange:
        case QEvent::ThemeChange: restore(); break;
        default: break;
        }
        return false;
    }

private:
    // Equal in every colour of every group; QPalette's == also compares
    // which roles were set, which a theme's palette and ours need not share.
    static bool same(const QPalette& a, const QPalette& b)
    {
        for (int g = 0; g < QPalette::NColorGroups; ++g)
            for (int r = 0; r < QPalette::NColorRoles; ++r) {
                const auto nGroup = static_cast<QPalette::ColorGroup>(g);
                const auto nRole = static_cast<QPalette::ColorRole>(r);
                if (a.brush(nGroup, nRole) != b.brush(nGroup, nRole))
                    return false;
            }
        return true;
    }

    const QPalette pPalette;
    const QFont fFont;
    bool bRestoring = false;
};

} // namespace

QPalette lightPalette()
{
    const QColor cBack(239, 239, 239);
    const QColor cLight = cBack.lighter(150);
    const QColor cMid = cBack.darker(130);
    const QColor cDark = cBack.darker(150);
    const QColor cShadow = cDark.darker(135);
    const QColor cDisabledText(190, 190, 190);
    QColor cPlaceholder(Qt::black);
    cPlaceholder.setAlpha(128);

    QPalette pal(Qt::black, cBack, cLight, cDark, cMid, Qt::black, Qt::white);
    pal.setBrush(QPalette::Midlight, cMid.lighter(110));
    pal.setBrush(QPalette::Button, cBack);
    pal.setBrush(QPalette::Shadow, cShadow);
    pal.setBrush(QPalette::HighlightedText, Qt::white);
    pal.setBrush(QPalette::Disabled, QPalette::Text, cDisabledText);
    pal.setBrush(QPalette::Disabled, QPalette::WindowText, cDisabledText);
    pal.setBrush(QPalette::Disabled, QPalette::ButtonText, cDisabledText);
    pal.setBrush(QPalette::Disabled, QPalette::Base, cBack);
    pal.setBrush(QPalette::Disabled, QPalette::Dark, QColor(209, 209, 209).darker(110));
    pal.setBrush(QPalette::Disabled, QPalette::Shadow, cShadow.lighter(150));
    pal.setBrush(QPalette::Active, QPalette::Highlight, QColor(48, 140, 198));
    pal.setBrush(QPalette::Inactive, QPalette::Highlight, QColor(48, 140, 198));
    pal.setBrush(QPalette::Disabled, QPalette::Highlight, QColor(145, 145, 145));
    pal.setBrush(QPalette::PlaceholderText, cPlaceholder);
    return pal;
}

void keepLook()
{
    // One keeper per application object, which owns it.
    static QPointer<LookKeeper> pKeeper;
    if (pKeeper.isNull()) {
        pKeeper = new LookKeeper(qApp);
        qApp->installEventFilter(pKeeper);
    }
    pKeeper->restore();
}

} // namespace platform
