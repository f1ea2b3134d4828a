#include "focushold.h"

#include "design/kit/focusscope.h"
#include "design/kit/inputmodality.h"
#include "design/kit/navstack.h"
#include "design/kit/widgetmark.h"
#include "platform/accessibility.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// One held button: while it is out, the focus waits on a container near it, and comes
// back to the button (or what replaced it) when it can.
class DisableHold final : public QObject
{
public:
    explicit DisableHold(QWidget* button) : QObject(button), m_button(button)
    {
        button->installEventFilter(this);
    }
    ~DisableHold() override { stopWaiting(); }
    std::function<QWidget*()> replacedBy;

    // The button has the focus and just went out (disabled or hidden): Qt is about to hand
    // the focus on down the chain. The hold takes it first, so no other control has it even
    // for a moment (a reader would hear it); false when it cannot.
    bool catchFocusLeavingButton()
    {
        if (!out() || !m_button->hasFocus() || !m_button->parentWidget())
            return false;
        // Nowhere near shows (the whole place is going): Qt's move goes on as it would.
        if (!waitAndFocusNow())
            return false;
        // What replaces the button may come only as this change ends.
        QMetaObject::invokeMethod(
            this, [this, why = InputModality::focusReason()] { focusButtonOrStandIn(why); },
            Qt::QueuedConnection);
        return true;
    }

    // Focus meant for the button while it is out: the hold takes it; false when nowhere
    // near shows.
    bool takeFocusMeantForButton() { return out() && m_button->parentWidget() && waitAndFocusNow(); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Hidden with the focus and nothing else to take it, the button keeps it unseen.
        const bool hiddenFocused = event->type() == QEvent::Hide && m_button->hasFocus();
        const bool taken = m_waitOn && QApplication::focusWidget() == m_waitOn.data();
        if (((event->type() == QEvent::FocusOut && out() && !taken) || hiddenFocused) &&
            m_button->parentWidget()) {
            // Qt handed the focus to another control: it comes back after that, to what
            // took the button's place, else to the nearest container a reader can name
            // (else the parent), never on to an unrelated control.
            startWaiting();
            const Qt::FocusReason why = InputModality::focusReason();
            QMetaObject::invokeMethod(
                this, [this, why] { focusButtonOrStandIn(why); }, Qt::QueuedConnection);
        } else if ((event->type() == QEvent::EnabledChange || event->type() == QEvent::Show) && m_waitOn &&
                   FocusScope::tabbable(m_button)) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus || focus == m_waitOn)
                m_button->setFocus(InputModality::focusReason());
            stopWaiting();
        } else if (event->type() == QEvent::Hide && m_waitOn && replacedBy) {
            // Waiting, the button goes: what replaces it comes as the same change ends. If
            // the focus still waited here, wherever Qt hands it on as the place goes is no
            // one's choice.
            QWidget* now = QApplication::focusWidget();
            const bool waited = !now || now == m_waitOn || !now->isVisible();
            QMetaObject::invokeMethod(
                this,
                [this, waited] {
                    QWidget* focus = QApplication::focusWidget();
                    if (m_waitOn && (waited || !focus || focus == m_waitOn || !focus->isVisible()))
                        focusButtonOrStandIn(InputModality::focusReason());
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

    // Chooses where the focus waits: the nearest container a reader can name inside the
    // screen (a screen of a navigation stack reads by its title, which says nothing of the
    // wait), else the parent, which then reads as the button.
    void startWaiting()
    {
        stopWaiting();
        QWidget* named = nullptr;
        // Read from the widgets, not through Qt's accessible interfaces: a container may be
        // deleting its children right now, and an interface asked for then outlives it in
        // Qt's cache, where a later widget at the same address would find it dead.
        for (QWidget* up = m_button->parentWidget();
             up && !up->isWindow() && !qobject_cast<NavStack*>(up->parentWidget()); up = up->parentWidget())
            if (readsNamed(up)) {
                named = up;
                break;
            }
        m_waitOn = named ? named : m_button->parentWidget();
        if (!named)
            speakAsButton();
    }

    // Starts waiting (unless waiting already) and places the focus at once; true when it
    // went to something that shows, else it is left as it was.
    bool waitAndFocusNow()
    {
        QWidget* before = QApplication::focusWidget();
        const bool waiting = m_waitOn;
        if (!waiting)
            startWaiting();
        focusButtonOrStandIn(InputModality::focusReason());
        QWidget* now = QApplication::focusWidget();
        if (now && now != before && now->isVisible())
            return true;
        if (!waiting)
            stopWaiting();
        return false;
    }

    // While waiting, the focus goes to the button when it can take it again (the wait
    // ends), else to what replaced it (the wait ends), else to the place it waits on.
    void focusButtonOrStandIn(Qt::FocusReason why)
    {
        if (!m_waitOn)
            return;
        if (FocusScope::tabbable(m_button)) {
            m_button->setFocus(why);
            stopWaiting();
        } else if (QWidget* replaced = replacedBy ? replacedBy() : nullptr;
                   replaced && FocusScope::tabbable(replaced)) {
            replaced->setFocus(why);
            stopWaiting();
        } else if (m_waitOn->isVisible()) {
            m_waitOn->setFocus(why);
        }
    }

    // A container no reader can name holds the focus as the waiting button: it reads as
    // the button, busy, until the wait ends.
    void speakAsButton()
    {
        const Accessibility::Description* had = Accessibility::descriptionOf(m_waitOn);
        m_descriptionBefore = had ? *had : Accessibility::Description{};
        Accessibility::Description d;
        d.name = [name = Accessibility::readText(m_button)] { return name; };
        d.busy = [] { return true; };
        Accessibility::describe(m_waitOn, d);
        Accessibility::nameChanged(m_waitOn);
        m_speaksAsButton = true;
    }
    // Ends the wait: the place it waited on reads as it did before.
    void stopWaiting()
    {
        if (m_speaksAsButton && m_waitOn) {
            Accessibility::describe(m_waitOn, m_descriptionBefore);
            Accessibility::nameChanged(m_waitOn);
        }
        m_speaksAsButton = false;
        m_waitOn = nullptr;
    }

    QWidget* m_button;
    QPointer<QWidget> m_waitOn; // where the focus waits; null while not waiting
    bool m_speaksAsButton = false;
    Accessibility::Description m_descriptionBefore;
};

} // namespace

namespace FocusHold {

void keepNear(QWidget* button, std::function<QWidget*()> replacedBy)
{
    DisableHold* hold = WidgetMark::find<DisableHold>(button);
    if (!hold)
        hold = new DisableHold(button);
    if (replacedBy)
        hold->replacedBy = std::move(replacedBy);
}

bool focusInsteadOf(QWidget* button)
{
    DisableHold* hold = button ? WidgetMark::find<DisableHold>(button) : nullptr;
    return hold && hold->takeFocusMeantForButton();
}

bool interceptMoveOn()
{
    QWidget* focus = QApplication::focusWidget();
    DisableHold* hold = focus ? WidgetMark::find<DisableHold>(focus) : nullptr;
    return hold && hold->catchFocusLeavingButton();
}

} // namespace FocusHold
