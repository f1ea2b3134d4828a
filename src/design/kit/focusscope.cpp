#include "focusscope.h"

#include "platform/accessibility.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QWidget>

#include <functional>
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

// A child of a control that names its stand-in.
class ReplacementMark final : public QObject
{
public:
    ReplacementMark(QWidget* control, std::function<QWidget*()> replacement)
        : QObject(control), replacement(std::move(replacement))
    {
    }
    std::function<QWidget*()> replacement;
};

template <class Mark> Mark* markOf(const QWidget* widget)
{
    for (QObject* child : widget->children())
        if (auto* mark = dynamic_cast<Mark*>(child))
            return mark;
    return nullptr;
}

// Remembers whether the user's last input came from the keyboard or the pointer, and
// keeps the ring for the keyboard: Qt moves the focus on with a Tab reason when the
// focused control is disabled or hidden, and that move follows a click as often as a key.
class InputWatch final : public QObject
{
public:
    enum class Last { none, key, pointer };
    Last last = Last::none;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            last = Last::key;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
            last = Last::pointer;
            break;
        case QEvent::FocusIn:
            if (const Qt::FocusReason r = static_cast<QFocusEvent*>(event)->reason();
                last == Last::pointer && (r == Qt::TabFocusReason || r == Qt::BacktabFocusReason)) {
                QFocusEvent quiet(QEvent::FocusIn, Qt::OtherFocusReason);
                QCoreApplication::sendEvent(watched, &quiet);
                return true;
            }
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
    explicit DisableHold(QWidget* button) : QObject(button), m_button(button)
    {
        button->installEventFilter(this);
    }
    ~DisableHold() override { unpark(); }
    std::function<QWidget*()> next;

    // The button has the focus and just went out (disabled or hidden): Qt is about to hand
    // the focus on down the chain. The hold takes it first, so no other control has it even
    // for a moment (a reader would hear it); false when it cannot.
    bool take()
    {
        if (!out() || !m_button->hasFocus() || !m_button->parentWidget())
            return false;
        // Nowhere near shows (the whole place is going): Qt's move goes on as it would.
        if (!settleNow())
            return false;
        // What replaces the button may come only as this change ends.
        QMetaObject::invokeMethod(
            this, [this, why = FocusScope::reason()] { settle(why); }, Qt::QueuedConnection);
        return true;
    }

    // Focus meant for the button while it is out: the hold takes it; false when nowhere
    // near shows.
    bool receive() { return out() && m_button->parentWidget() && settleNow(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Hidden with the focus and nothing else to take it, the button keeps it unseen.
        const bool hiddenFocused = event->type() == QEvent::Hide && m_button->hasFocus();
        const bool taken = m_parked && QApplication::focusWidget() == m_parked.data();
        if (((event->type() == QEvent::FocusOut && out() && !taken) || hiddenFocused) &&
            m_button->parentWidget()) {
            // Qt handed the focus to another control: it comes back after that, to what
            // took the button's place, else to the nearest container a reader can name
            // (else the parent), never on to an unrelated control.
            park();
            const Qt::FocusReason why = FocusScope::reason();
            QMetaObject::invokeMethod(
                this, [this, why] { settle(why); }, Qt::QueuedConnection);
        } else if ((event->type() == QEvent::EnabledChange || event->type() == QEvent::Show) && m_parked &&
                   FocusScope::tabbable(m_button)) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus == m_parked)
                m_button->setFocus(FocusScope::reason());
            unpark();
        } else if (event->type() == QEvent::Hide && m_parked && next) {
            // Waiting, the button goes: what replaces it comes as the same change ends. If
            // the focus still waited here, wherever Qt hands it on as the place goes is no
            // one's choice.
            QWidget* now = QApplication::focusWidget();
            const bool waited = !now || now == m_parked || !now->isVisible();
            QMetaObject::invokeMethod(
                this,
                [this, waited] {
                    QWidget* focus = QApplication::focusWidget();
                    if (m_parked && (waited || !focus || focus == m_parked || !focus->isVisible()))
                        settle(FocusScope::reason());
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    bool out() const { return !m_button->isEnabled() || !m_button->isVisible(); }

    static bool readsNamed(const QWidget* widget)
    {
        const Accessibility::Description* d = Accessibility::descriptionOf(widget);
        if (d && d->name)
            return !d->name().trimmed().isEmpty();
        return (d && d->combined) || !widget->accessibleName().trimmed().isEmpty();
    }

    // The focus waits on the nearest container a reader can name, else on the parent,
    // which then reads as the button.
    void park()
    {
        unpark();
        QWidget* named = nullptr;
        // Read from the widgets, not through Qt's accessible interfaces: a container may be
        // deleting its children right now, and an interface asked for then outlives it in
        // Qt's cache, where a later widget at the same address would find it dead.
        for (QWidget* up = m_button->parentWidget(); up && !up->isWindow(); up = up->parentWidget())
            if (readsNamed(up)) {
                named = up;
                break;
            }
        m_parked = named ? named : m_button->parentWidget();
        if (!named)
            standIn();
    }

    // Parks (unless parked already) and settles at once; true when the focus went to
    // something that shows, else it is left as it was.
    bool settleNow()
    {
        QWidget* before = QApplication::focusWidget();
        const bool parked = m_parked;
        if (!parked)
            park();
        settle(FocusScope::reason());
        QWidget* now = QApplication::focusWidget();
        if (now && now != before && now->isVisible())
            return true;
        if (!parked)
            unpark();
        return false;
    }

    void settle(Qt::FocusReason why)
    {
        if (!m_parked)
            return;
        if (FocusScope::tabbable(m_button)) {
            m_button->setFocus(why);
            unpark();
        } else if (QWidget* replaced = next ? next() : nullptr; replaced && FocusScope::tabbable(replaced)) {
            replaced->setFocus(why);
            unpark();
        } else if (m_parked->isVisible()) {
            m_parked->setFocus(why);
        }
    }

    // A container no reader can name holds the focus as the waiting button: it reads as
    // the button, busy, until the wait ends.
    void standIn()
    {
        const Accessibility::Description* had = Accessibility::descriptionOf(m_parked);
        m_before = had ? *had : Accessibility::Description{};
        Accessibility::Description d;
        d.name = [name = Accessibility::readText(m_button)] { return name; };
        d.busy = [] { return true; };
        Accessibility::describe(m_parked, d);
        Accessibility::nameChanged(m_parked);
        m_standing = true;
    }
    void unpark()
    {
        if (m_standing && m_parked) {
            Accessibility::describe(m_parked, m_before);
            Accessibility::nameChanged(m_parked);
        }
        m_standing = false;
        m_parked = nullptr;
    }

    QWidget* m_button;
    QPointer<QWidget> m_parked;
    bool m_standing = false;
    Accessibility::Description m_before;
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
    // Qt moves the focus on from a control it has just disabled or hidden through here: a
    // held one hands it to its hold instead of to the next control.
    if (QWidget* focus = QApplication::focusWidget())
        if (DisableHold* hold = markOf<DisableHold>(focus); hold && hold->take())
            return true;
    if (list.isEmpty())
        return false;
    const qsizetype n = list.size();
    const qsizetype at = list.indexOf(QApplication::focusWidget());
    const qsizetype to = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    list[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void orderAs(const QList<QWidget*>& parts)
{
    QList<QWidget*> order;
    for (QWidget* part : parts) {
        if (!part)
            continue;
        // A part's controls need not stand together in the window's chain.
        QWidget* start = part->window();
        QWidget* w = start;
        do {
            if ((w == part || part->isAncestorOf(w)) && (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
                !w->focusProxy() && !order.contains(w))
                order << w;
            w = w->nextInFocusChain();
        } while (w && w != start);
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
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
        if (auto* mark = markOf<FirstMark>(w);
            mark && mark->first && w->isVisible() && tabbable(mark->first)) {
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
    return g_watch && g_watch->last == InputWatch::Last::key ? Qt::TabFocusReason : Qt::OtherFocusReason;
}

void followInput()
{
    if (g_watch || !qApp)
        return;
    g_watch = new InputWatch;
    g_watch->setParent(qApp);
    qApp->installEventFilter(g_watch);
}

void holdThroughDisable(QWidget* button, std::function<QWidget*()> next)
{
    DisableHold* hold = markOf<DisableHold>(button);
    if (!hold)
        hold = new DisableHold(button);
    if (next)
        hold->next = std::move(next);
}

bool holdFor(QWidget* button)
{
    DisableHold* hold = button ? markOf<DisableHold>(button) : nullptr;
    return hold && hold->receive();
}

void setReplacement(QWidget* control, std::function<QWidget*()> replacement)
{
    delete markOf<ReplacementMark>(control);
    if (replacement)
        new ReplacementMark(control, std::move(replacement));
}

std::function<QWidget*()> replacementOf(const QWidget* control)
{
    const ReplacementMark* mark = control ? markOf<ReplacementMark>(control) : nullptr;
    return mark ? mark->replacement : std::function<QWidget*()>();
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
