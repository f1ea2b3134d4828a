#include "navstack.h"

#include "design/kit/focusscope.h"
#include "design/kit/settingsrows.h"

#include <QApplication>
#include <QPointer>

#include <QKeyEvent>
#include <QStackedLayout>

NavStack::NavStack(QWidget* root, QWidget* parent) : QWidget(parent), m_layout(new QStackedLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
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
    // The layout would hand the focus on itself, always without a ring: we give it below,
    // with the ring when the user is on the keyboard.
    if (had && isAncestorOf(had))
        had->clearFocus();
    m_screens.append(screen);
    m_layout->addWidget(screen);
    m_layout->setCurrentWidget(screen);
    // A screen that placed the focus itself on showing keeps it; else its first control.
    if (QWidget* now = QApplication::focusWidget(); !now || !screen->isAncestorOf(now))
        FocusScope::land(screen);
    Q_EMIT depthChanged(depth());
}

bool NavStack::pop()
{
    if (m_screens.size() < 2)
        return false;
    QWidget* gone = m_screens.takeLast();
    const QPointer<QWidget> opener = m_openers.takeLast();
    const bool focused = QApplication::focusWidget() && gone->isAncestorOf(QApplication::focusWidget());
    if (focused)
        QApplication::focusWidget()->clearFocus();
    m_layout->setCurrentWidget(m_screens.last());
    m_layout->removeWidget(gone);
    gone->hide();
    if (focused || !QApplication::focusWidget())
        FocusScope::restore(opener, m_screens.last());
    // The screen may be asking to be popped from inside one of its own handlers.
    gone->deleteLater();
    Q_EMIT depthChanged(depth());
    return true;
}

void NavStack::popToRoot()
{
    while (pop()) {
    }
}

void NavStack::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && pop())
        return;
    QWidget::keyPressEvent(event);
}

bool NavStack::event(QEvent* event)
{
    if (event->type() == SettingsRows::PushEvent::type()) {
        if (QWidget* screen = static_cast<SettingsRows::PushEvent*>(event)->build())
            push(screen, static_cast<SettingsRows::PushEvent*>(event)->from());
        event->accept();
        return true;
    }
    return QWidget::event(event);
}
