// SPDX-License-Identifier: MIT
// Counters, the widgets assistive tools see, the text box read whole, and
// announcements.
//
// A factory gives the game's marked widgets an interface that lists only
// their shown children, passing through frames; labels inside them report
// the widget that lists them as their parent, so walking up and walking down
// the tree meet the same objects.
#include "platform/accessibility.h"

#include "platform/textbox.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QMenu>
#include <QMetaClassInfo>
#include <QWidget>

namespace platform {

Counter::Counter(const QString& cName, const QString& cWord, QWidget* parent)
    : QLabel(parent)
    , cWord(cWord)
{
    setObjectName(cName);
    setTextFormat(Qt::PlainText);
    setValue(0);
}

void Counter::setValue(std::int32_t nValue)
{
    const QString cText = QString::number(nValue);
    setText(cText);
    setAccessibleName(cWord + QLatin1Char(' ') + cText);
}

namespace {

// A mark is kept as a property of the widget, or for a whole class of
// widgets as its class information: Seen as 1 + its value, the role above.
constexpr const char* kSeenKey = "kqSeen";

struct Mark {
    bool bMarked = false;
    Seen sSeen = Seen::Whole;
    int nRole = 0;
};

Mark markOf(const QWidget* w)
{
    const QVariant v = w->property(kSeenKey);
    if (v.isValid()) {
        const int n = v.toInt();
        return {true, static_cast<Seen>((n & 0xff) - 1), n >> 8};
    }
    const QMetaObject* mo = w->metaObject();
    const int i = mo->indexOfClassInfo(kSeenKey);
    if (i < 0)
        return {};
    const QLatin1String cValue(mo->classInfo(i).value());
    if (cValue == QLatin1String("Not"))
        return {true, Seen::Not, 0};
    if (cValue == QLatin1String("Inside"))
        return {true, Seen::Inside, 0};
    return {true, Seen::Whole, 0};
}

// The children a widget shows the tools, in stacking order: shown ones only,
// and those of a frame in the frame's place.
void addShownChildren(const QWidget* w, QWidgetList& a)
{
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        if (!c || c->isWindow() || qobject_cast<QMenu*>(c) || !c->isVisibleTo(w))
            continue;
        const Mark m = markOf(c);
        if (m.bMarked && m.sSeen == Seen::Not)
            continue;
        if (m.bMarked && m.sSeen == Seen::Inside)
            addShownChildren(c, a);
        else
            a.append(c);
    }
}

QWidgetList shownChildren(const QWidget* w)
{
    QWidgetList a;
    addShownChildren(w, a);
    return a;
}

// The nearest widget above w that the tools see, or the application.
QAccessibleInterface* seenParent(const QWidget* w)
{
    if (w->isWindow())
        return QAccessible::queryAccessibleInterface(qApp);
    QWidget* p = w->parentWidget();
    while (p && !p->isWindow()) {
        const Mark m = markOf(p);
        if (!m.bMarked || m.sSeen != Seen::Inside)
            break;
        p = p->parentWidget();
    }
    return QAccessible::queryAccessibleInterface(p ? static_cast<QObject*>(p) : qApp);
}

class ShownChildren final : public QAccessibleWidget {
public:
    ShownChildren(QWidget* w, QAccessible::Role role)
        : QAccessibleWidget(w, role)
    {}

    int childCount() const override { return static_cast<int>(shownChildren(widget()).size()); }
    QAccessibleInterface* child(int i) const override
    {
        const QWidgetList a = shownChildren(widget());
        return i >= 0 && i < a.size() ? QAccessible::queryAccessibleInterface(a.at(i)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* c) const override
    {
        return c ? static_cast<int>(shownChildren(widget()).indexOf(qobject_cast<QWidget*>(c->object()))) : -1;
    }
    QAccessibleInterface* parent() const override { return seenParent(widget()); }
};

// A label read by its text, with the blanks of a laid-out caption (" GAME
// OVER", "   HIT    START ...") as single spaces; an accessible name set on
// the label comes first.
class LabelText final : public QAccessibleWidget {
public:
    explicit LabelText(QLabel* l)
        : QAccessibleWidget(l, QAccessible::StaticText)
    {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const QString cName = widget()->accessibleName();
        return cName.isEmpty() ? static_cast<const QLabel*>(widget())->text().simplified() : cName;
    }
    QAccessibleInterface* parent() const override { return seenParent(widget()); }
};

// A text box read whole. Qt's own reading of a line edit gives each
// character a run of text attributes that ends where it starts, so a screen
// reader that joins the runs to find how far the text goes stops one
// character short of its end: it spoke an offered "Tester" as "Teste". Here
// the whole text is one run, with the box's font and colours, and the text,
// the caret and the selection are the box's own. What a tool inserts is
// weighed against the box's limit, as what is typed is.
class BoxText final : public QAccessibleWidget,
                      public QAccessibleTextInterface,
                      public QAccessibleEditableTextInterface {
public:
    explicit BoxText(TextBox* t)
        : QAccessibleWidget(t, QAccessible::EditableText)
    {}

    TextBox* box() const { return static_cast<TextBox*>(widget()); }

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        if (t == QAccessible::EditableTextInterface)
            return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessibleInterface* parent() const override { return seenParent(widget()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return box()->displayText();
        return QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& cText) override
    {
        if (t != QAccessible::Value) {
            QAccessibleWidget::setText(t, cText);
            return;
        }
        if (!box()->isReadOnly() && box()->fitsReplacing(static_cast<int>(box()->text().size()), cText))
            box()->setText(cText);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !box()->isReadOnly();
        s.readOnly = box()->isReadOnly();
        s.selectableText = true;
        s.passwordEdit = box()->echoMode() != QLineEdit::Normal;
        return s;
    }

    // The text, as the box shows it.
    QString text(int nStart, int nEnd) const override { return box()->displayText().mid(nStart, nEnd - nStart); }
    int characterCount() const override { return static_cast<int>(box()->displayText().size()); }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int nPosition) override { box()->setCursorPosition(nPosition); }
    QRect characterRect(int nOffset) const override { return box()->characterRect(nOffset); }
    int offsetAtPoint(const QPoint& point) const override
    {
        return box()->cursorPositionAt(box()->mapFromGlobal(point));
    }
    void scrollToSubstring(int, int nEnd) override { box()->setCursorPosition(nEnd); }

    // One run over the whole text; at its end, an empty run with the same
    // attributes, for what would be typed there.
    QString attributes(int nOffset, int* nStart, int* nEnd) const override
    {
        const int n = characterCount();
        *nStart = nOffset >= 0 && nOffset < n ? 0 : n;
        *nEnd = n;
        const QFont f = box()->font();
        const QPalette& pal = box()->palette();
        const auto rgb = [](const QColor& c) {
            return QStringLiteral("rgb(%1,%2,%3)").arg(c.red()).arg(c.green()).arg(c.blue());
        };
        return QStringLiteral("font-family:%1;font-size:%2pt;font-weight:%3;font-style:%4;"
                              "color:%5;background-color:%6;")
            .arg(f.family())
            .arg(f.pointSizeF())
            .arg(f.weight())
            .arg(f.italic() ? QStringLiteral("italic") : QStringLiteral("normal"))
            .arg(rgb(pal.color(QPalette::Text)), rgb(pal.color(QPalette::Base)));
    }

    // At most one selection: the box's.
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void selection(int nIndex, int* nStart, int* nEnd) const override
    {
        *nStart = *nEnd = 0;
        if (nIndex != 0 || !box()->hasSelectedText())
            return;
        *nStart = box()->selectionStart();
        *nEnd = *nStart + box()->selectionLength();
    }
    void addSelection(int nStart, int nEnd) override { box()->setSelection(nStart, nEnd - nStart); }
    void setSelection(int nIndex, int nStart, int nEnd) override
    {
        if (nIndex == 0)
            box()->setSelection(nStart, nEnd - nStart);
    }
    void removeSelection(int nIndex) override
    {
        if (nIndex == 0)
            box()->deselect();
    }

    void deleteText(int nStart, int nEnd) override
    {
        if (box()->isReadOnly())
            return;
        box()->setSelection(nStart, nEnd - nStart);
        box()->del();
    }
    void insertText(int nOffset, const QString& cText) override
    {
        if (box()->isReadOnly() || !box()->fitsReplacing(0, cText))
            return;
        box()->setCursorPosition(nOffset);
        box()->insert(cText);
    }
    void replaceText(int nStart, int nEnd, const QString& cText) override
    {
        if (box()->isReadOnly() || !box()->fitsReplacing(nEnd - nStart, cText))
            return;
        box()->setSelection(nStart, nEnd - nStart);
        box()->insert(cText);
    }
};

class Notice final : public QAccessibleObject {
public:
    explicit Notice(Announcer* a)
        : QAccessibleObject(a)
    {}

    Announcer* announcer() const { return static_cast<Announcer*>(object()); }
    QWindow* window() const override
    {
        QWidget* w = announcer()->owner();
        return w && w->window() ? w->window()->windowHandle() : nullptr;
    }
    QAccessibleInterface* parent() const override
    {
        QWidget* w = announcer()->owner();
        return QAccessible::queryAccessibleInterface(w ? static_cast<QObject*>(w) : qApp);
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? announcer()->message() : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !announcer()->isShowing();
        return s;
    }
};

QAccessibleInterface* gameInterfaces(const QString& cClass, QObject* o)
{
    // Qt asks once for each class an object belongs to, most derived first;
    // the first question decides.
    if (!o || cClass != QLatin1String(o->metaObject()->className()))
        return nullptr;
    if (auto* a = qobject_cast<Announcer*>(o))
        return new Notice(a);
    if (!o->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(o);
    if (auto* t = qobject_cast<TextBox*>(w))
        return new BoxText(t);
    if (const Mark m = markOf(w); m.bMarked) {
        const auto role = m.nRole != 0    ? static_cast<QAccessible::Role>(m.nRole)
                          : w->isWindow() ? QAccessible::Dialog
                                          : QAccessible::Client;
        return new ShownChildren(w, role);
    }
    if (auto* l = qobject_cast<QLabel*>(w); l && l->parentWidget() && markOf(l->parentWidget()).bMarked)
        return new LabelText(l);
    return nullptr;
}

// Installed with the first mark, once the application has made its own
// factories: the one installed last is asked first.
void installGameInterfaces()
{
    static const bool bInstalled = [] {
        QAccessible::installFactory(gameInterfaces);
        return true;
    }();
    Q_UNUSED(bInstalled);
}

} // namespace

void setSeen(QWidget* w, Seen s, int nRole)
{
    installGameInterfaces();
    w->setProperty(kSeenKey, (static_cast<int>(s) + 1) | (nRole << 8));
}

Announcer::Announcer(QWidget* owner)
    : QObject(owner)
{
    installGameInterfaces();
    setObjectName(QStringLiteral("Announcer"));
}

QWidget* Announcer::owner() const
{
    return qobject_cast<QWidget*>(parent());
}

void Announcer::announce(const QString& cText)
{
    if (bHeld)
        return;
    cMessage = cText;
    // The notification appears with the message and is gone again at once:
    // screen readers speak it as it appears and have nothing to show after.
    bShowing = true;
    emit announced(cMessage);
    if (QAccessible::isActive()) {
        QAccessibleEvent eShow(this, QAccessible::ObjectShow);
        QAccessible::updateAccessibility(&eShow);
    }
    bShowing = false;
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent eHide(this, QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&eHide);
}

} // namespace platform
