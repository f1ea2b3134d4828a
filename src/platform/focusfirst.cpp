#include "focusfirst.h"

#include <QAccessible>
#include <QApplication>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

namespace FocusFirst {
namespace {

// Between the focus event sent ahead and Qt's own for the same field, a handler stands in
// front of Qt's bridge: it lets everything through but that second focus event. A reader
// told the same focus twice (Orca) drops the first as a repeat of the second, which then
// comes after the caret again. The handler is there for that moment only.
QPointer<QObject> g_ahead;
QAccessible::UpdateHandler g_before = nullptr;
bool g_standing = false;

void handler(QAccessibleEvent* event);

void stepAside()
{
    if (!g_standing)
        return;
    g_standing = false;
    g_ahead = nullptr;
    QAccessible::installUpdateHandler(g_before);
    g_before = nullptr;
}

void pass(QAccessibleEvent* event)
{
    if (g_before) {
        g_before(event);
        return;
    }
    // Qt's own way to the bridge: with no handler in front, for this one event.
    QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(handler);
}

void handler(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus && event->child() < 0 && event->object() == g_ahead) {
        stepAside();
        return;
    }
    pass(event);
}

class Watch final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && QAccessible::isActive() && !g_standing &&
            tellsFirst(watched, event)) {
            QAccessibleEvent focus(watched, QAccessible::Focus);
            QAccessible::updateAccessibility(&focus);
            g_ahead = watched;
            g_standing = true;
            g_before = QAccessible::installUpdateHandler(handler);
            // Qt's focus event follows the FocusIn at once; should none come, the handler
            // goes all the same.
            QMetaObject::invokeMethod(this, &stepAside, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

bool tellsFirst(QObject* watched, const QEvent* event)
{
    if (event->type() != QEvent::FocusIn || !watched || !watched->isWidgetType())
        return false;
    // Closing a pop-up hands the focus back without a focus event of Qt's: none is added.
    if (static_cast<const QFocusEvent*>(event)->reason() == Qt::PopupFocusReason)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // The FocusIn that follows a real focus change: the widget is the application's focus.
    if (QApplication::focusWidget() != widget)
        return false;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    return iface && iface->state().editable && iface->textInterface();
}

void install()
{
    static bool installed = false;
    if (installed || !QCoreApplication::instance())
        return;
    installed = true;
    QCoreApplication::instance()->installEventFilter(new Watch(QCoreApplication::instance()));
}

} // namespace FocusFirst
