#include "navstack.h"

#include "design/kit/settingsrows.h"

#include <QKeyEvent>
#include <QStackedLayout>

NavStack::NavStack(QWidget* root, QWidget* parent) : QWidget(parent), m_layout(new QStackedLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_screens.append(root);
    m_layout->addWidget(root);
}

void NavStack::push(QWidget* screen)
{
    m_screens.append(screen);
    m_layout->addWidget(screen);
    m_layout->setCurrentWidget(screen);
    Q_EMIT depthChanged(depth());
}

bool NavStack::pop()
{
    if (m_screens.size() < 2)
        return false;
    QWidget* gone = m_screens.takeLast();
    m_layout->setCurrentWidget(m_screens.last());
    m_layout->removeWidget(gone);
    gone->hide();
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
            push(screen);
        event->accept();
        return true;
    }
    return QWidget::event(event);
}
