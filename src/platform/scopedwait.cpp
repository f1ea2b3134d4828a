/*
 * Ends a wait once, by the sleeper's wake or the destruction of a tied object, whichever comes
 * first. Both lead to end(), where m_over blocks a second over().
 */
#include "scopedwait.h"

#include <QTimer>

ScopedWait::Sleeper ScopedWait::realSleeper()
{
    return [](std::chrono::milliseconds duration, QObject* context, std::function<void()> wake) {
        QTimer::singleShot(duration, Qt::PreciseTimer, context, std::move(wake));
    };
}

ScopedWait::ScopedWait(const QObject* scope)
{
    if (scope)
        connect(scope, &QObject::destroyed, this, &ScopedWait::end);
}

void ScopedWait::alsoEndWith(const QObject* other)
{
    connect(other, &QObject::destroyed, this, &ScopedWait::end);
}

void ScopedWait::start(const Sleeper& sleeper, std::chrono::milliseconds duration)
{
    if (m_over)
        return;
    // A sleeper may call wake after this object is gone; the pointer is null by then.
    QPointer<ScopedWait> self(this);
    sleeper(duration, this, [self] {
        if (self)
            self->end();
    });
}

void ScopedWait::end()
{
    if (m_over)
        return;
    m_over = true;
    Q_EMIT over();
}
