#include "navstack.h"

#include "design/kit/focusscope.h"
#include "platform/accessibility.h"

#include <QApplication>
#include <QPointer>

#include <QKeyEvent>
#include <QStackedLayout>

namespace {

// A screen of the stack reads as a panel named with its title, the window title it gives
// itself: a reader speaks that name as the focus comes into the screen (pushed, gone back
// to, or a tab's screen entered), before the control that has the focus. A screen that
// describes itself keeps its own description.
void nameScreen(QWidget* screen)
{
    if (Accessibility::descriptionOf(screen))
        return;
    Accessibility::Description panel;
    panel.role = QAccessible::Grouping;
    panel.name = [screen] { return screen->windowTitle(); };
    Accessibility::describe(screen, std::move(panel));
}

} // namespace

QEvent::Type NavStack::PushEvent::type()
{
    static const auto id = QEvent::Type(QEvent::registerEventType());
    return id;
}

NavStack::NavStack(QWidget* root, QWidget* parent) : QWidget(parent), m_layout(new QStackedLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    nameScreen(root);
    m_screens.append(root);
    m_layout->addWidget(root);
}

void NavStack::push(QWidget* screen, QWidget* opener)
{
    // The control that opened the screen gets the focus back when it is popped.
    QWidget* had = QApplication::focusWidget();
    // A reader presses a row without moving the keyboard there: the row is still the
    // place to come back to.
    if (opener && isAncestorOf(opener))
        m_openers.append(opener);
    else
        m_openers.append(had && isAncestorOf(had) ? had : nullptr);
    nameScreen(screen);
    m_screens.append(screen);
    m_layout->addWidget(screen);
    // The new screen shows and takes the focus before the old one hides: the focus goes
    // straight across, never nowhere for a moment (a reader hears that), and the layout,
    // which would hand it on without a ring, finds it gone already. A screen that placed
    // the focus itself on showing keeps it; else its first control has it.
    screen->raise();
    screen->show();
    if (QWidget* now = QApplication::focusWidget(); !now || !screen->isAncestorOf(now))
        FocusScope::land(screen);
    m_layout->setCurrentWidget(screen);
    Q_EMIT depthChanged(depth());
}

bool NavStack::pop()
{
    if (m_screens.size() < 2)
        return false;
    QWidget* gone = m_screens.takeLast();
    const QPointer<QWidget> opener = m_openers.takeLast();
    const bool focused = QApplication::focusWidget() && gone->isAncestorOf(QApplication::focusWidget());
    // The screen below shows and takes the focus first, as in push().
    QWidget* below = m_screens.last();
    below->show();
    if (focused || !QApplication::focusWidget())
        FocusScope::restore(opener, below);
    if (QWidget* focus = QApplication::focusWidget(); focus && gone->isAncestorOf(focus))
        focus->clearFocus(); // nothing below could take it
    m_layout->setCurrentWidget(below);
    m_layout->removeWidget(gone);
    gone->hide();
    // The screen may be asking to be popped from inside one of its own handlers.
    gone->deleteLater();
    Q_EMIT depthChanged(depth());
    return true;
}

void NavStack::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && pop())
        return;
    QWidget::keyPressEvent(event);
}

bool NavStack::event(QEvent* event)
{
    if (event->type() == PushEvent::type()) {
        if (QWidget* screen = static_cast<PushEvent*>(event)->build())
            push(screen, static_cast<PushEvent*>(event)->from());
        event->accept();
        return true;
    }
    return QWidget::event(event);
}
