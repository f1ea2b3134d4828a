#include "focusscope.h"

#include "platform/accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace {

// A child of a scope that names its first control.
class FirstMark final : public QObject
{
public:
    FirstMark(QWidget* scope, QWidget* first) : QObject(scope), first(first) {}
    QPointer<QWidget> first;
};

// A child of a covered layer that keeps the description it had before.
class CoverMark final : public QObject
{
public:
    CoverMark(QWidget* layer, std::optional<Accessibility::Description> before)
        : QObject(layer), before(std::move(before))
    {
    }
    std::optional<Accessibility::Description> before;
};

template <class Mark> Mark* markOf(const QWidget* widget)
{
    for (QObject* child : widget->children())
        if (auto* mark = dynamic_cast<Mark*>(child))
            return mark;
    return nullptr;
}

// Remembers whether the user's last input came from the keyboard or the pointer.
class InputWatch final : public QObject
{
public:
    bool keyboard = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            keyboard = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            keyboard = false;
            break;
        default:
            break;
        }
        return false;
    }
};

InputWatch* g_watch = nullptr;

class DisableHold final : public QObject
{
public:
    explicit DisableHold(QWidget* button) : QObject(button), m_button(button) { button->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const bool out = !m_button->isEnabled() || !m_button->isVisible();
        if (event->type() == QEvent::FocusOut && out && m_button->parentWidget()) {
            // Qt hands the focus to the next control once we return: park it after that,
            // on the nearest container a reader can name (else the parent).
            m_parked = m_button->parentWidget();
            for (QWidget* up = m_parked; up && !up->isWindow(); up = up->parentWidget())
                if (QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(up);
                    iface && !iface->text(QAccessible::Name).trimmed().isEmpty()) {
                    m_parked = up;
                    break;
                }
            QMetaObject::invokeMethod(
                this, [this] {
                    if (m_parked && !FocusScope::tabbable(m_button) && m_parked->isVisible())
                        m_parked->setFocus(Qt::OtherFocusReason);
                },
                Qt::QueuedConnection);
        } else if ((event->type() == QEvent::EnabledChange || event->type() == QEvent::Show) && m_parked &&
                   FocusScope::tabbable(m_button)) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus == m_parked)
                m_button->setFocus(FocusScope::reason());
            m_parked = nullptr;
        }
        return false;
    }

private:
    QWidget* m_button;
    QPointer<QWidget> m_parked;
};

} // namespace

namespace FocusScope {

bool tabbable(const QWidget* w)
{
    return w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           !w->focusProxy();
}

QList<QWidget*> chain(const QWidget* scope)
{
    QList<QWidget*> list;
    if (!scope)
        return list;
    QWidget* start = scope->window();
    QWidget* w = start;
    do {
        if (scope->isAncestorOf(w) && tabbable(w) && !list.contains(w))
            list << w;
        w = w->nextInFocusChain();
    } while (w && w != start);
    return list;
}

bool cycle(QWidget* scope, bool next)
{
    return moveIn(chain(scope), next);
}

bool moveIn(const QList<QWidget*>& list, bool next)
{
    if (list.isEmpty())
        return false;
    const qsizetype n = list.size();
    const qsizetype at = list.indexOf(QApplication::focusWidget());
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    list[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void setFirst(QWidget* scope, QWidget* first)
{
    delete markOf<FirstMark>(scope);
    new FirstMark(scope, first);
}

QWidget* land(QWidget* scope)
{
    if (!scope)
        return nullptr;
    // A control named by the scope, or by a screen inside it that shows.
    QWidget* target = nullptr;
    QList<QWidget*> owners{scope};
    owners += scope->findChildren<QWidget*>();
    for (QWidget* w : std::as_const(owners))
        if (auto* mark = markOf<FirstMark>(w); mark && mark->first && w->isVisible() && tabbable(mark->first)) {
            target = mark->first;
            break;
        }
    if (!target) {
        const QList<QWidget*> list = chain(scope);
        target = list.isEmpty() ? nullptr : list.first();
    }
    if (target)
        target->setFocus(reason());
    return target;
}

QWidget* restore(QWidget* widget, QWidget* scope)
{
    if (widget && scope && scope->isAncestorOf(widget) && tabbable(widget)) {
        widget->setFocus(reason());
        return widget;
    }
    return land(scope);
}

Qt::FocusReason reason()
{
    return g_watch && g_watch->keyboard ? Qt::TabFocusReason : Qt::OtherFocusReason;
}

void followInput()
{
    if (g_watch || !qApp)
        return;
    g_watch = new InputWatch;
    g_watch->setParent(qApp);
    qApp->installEventFilter(g_watch);
}

void holdThroughDisable(QWidget* button)
{
    if (!markOf<DisableHold>(button))
        new DisableHold(button);
}

void setCovered(QWidget* layer, bool cover)
{
    if (!layer || covered(layer) == cover)
        return;
    // The parent lists only the children not hidden: it needs our interface too.
    if (QWidget* parent = layer->parentWidget(); parent && !Accessibility::descriptionOf(parent))
        Accessibility::describe(parent, {});
    if (cover) {
        const Accessibility::Description* had = Accessibility::descriptionOf(layer);
        new CoverMark(layer, had ? std::optional(*had) : std::nullopt);
        Accessibility::hide(layer);
    } else {
        CoverMark* mark = markOf<CoverMark>(layer);
        Accessibility::describe(layer, mark->before.value_or(Accessibility::Description{}));
        delete mark;
    }
    QAccessibleEvent event(layer, cover ? QAccessible::ObjectHide : QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&event);
    if (QWidget* parent = layer->parentWidget()) {
        QAccessibleEvent changed(parent, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&changed);
    }
}

bool covered(const QWidget* layer)
{
    return layer && markOf<CoverMark>(layer);
}

} // namespace FocusScope
