/*
 * A wait that ends by the sleeper's wake or by the death of a watched object, whichever comes
 * first.
 */
#include "noticewait.h"

#include <QTimer>

NoticeWait::Sleeper NoticeWait::realSleeper()
{
    return [](std::chrono::milliseconds duration, QObject* context, std::function<void()> wake) {
        QTimer::singleShot(duration, Qt::PreciseTimer, context, std::move(wake));
    };
}

NoticeWait::NoticeWait(const QObject* scope)
{
    if (scope)
        connect(scope, &QObject::destroyed, this, &NoticeWait::end);
}

void NoticeWait::alsoEndWith(const QObject* other)
{
    connect(other, &QObject::destroyed, this, &NoticeWait::end);
}

void NoticeWait::start(const Sleeper& sleeper, std::chrono::milliseconds duration)
{
    if (m_over)
        return;
    // A sleeper that calls back after this object is gone then finds a null pointer and does
    // nothing.
    QPointer<NoticeWait> self(this);
    sleeper(duration, this, [self] {
        if (self)
            self->end();
    });
}

void NoticeWait::end()
{
    if (m_over)
        return;
    // Set before the signal, so a second cause cannot emit it again.
    m_over = true;
    Q_EMIT over();
}
