/*
 * Runs the poll as a detached coroutine that holds only weak pointers to its loop and to the token
 * of the current start, so the end of either stops it.
 */
#include "pollloop.h"

#include "core/detach.h"

#include <QCoroSignal>

#include <memory>

PollLoop::PollLoop(std::chrono::milliseconds period, Poll poll, QObject* parent)
    : QObject(parent), m_period(period), m_poll(std::move(poll))
{
}

void PollLoop::start()
{
    if (m_run)
        return;
    m_run = new QObject(this);
    detach(run(this, m_run));
}

void PollLoop::stop()
{
    // Ends a pending wait at once; the loop sees its token gone and stops.
    delete std::exchange(m_run, nullptr);
}

QCoro::Task<> PollLoop::run(QPointer<PollLoop> self, QPointer<QObject> token)
{
    while (self && token) {
        co_await self->m_poll();
        // The loop may have been stopped or deleted during the poll, so both are checked again
        // before self is used.
        if (!self || !token)
            co_return;
        const auto pause = std::make_unique<ScopedWait>(token.data());
        pause->start(self->m_sleeper, self->m_period);
        if (!pause->isOver())
            co_await qCoro(pause.get(), &ScopedWait::over);
    }
}
