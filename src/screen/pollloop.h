#pragma once
// A screen's poll: one poll at once, then one every period, counted from the end of the
// previous poll so polls never overlap. The screen starts it when it comes on screen and
// stops it when it goes away; a stopped loop neither waits nor polls again.

#include "platform/scopedwait.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

class PollLoop final : public QObject
{
    Q_OBJECT
public:
    using Poll = std::function<QCoro::Task<>()>;

    PollLoop(std::chrono::milliseconds period, Poll poll, QObject* parent);

    // Tests pass a sleeper that wakes on demand.
    void setSleeper(ScopedWait::Sleeper sleeper) { m_sleeper = std::move(sleeper); }

    void start();
    void stop();
    bool running() const { return m_run != nullptr; }

private:
    static QCoro::Task<> run(QPointer<PollLoop> self, QPointer<QObject> token);

    std::chrono::milliseconds m_period;
    Poll m_poll;
    ScopedWait::Sleeper m_sleeper = ScopedWait::realSleeper();
    QObject* m_run = nullptr; // one per started loop; deleting it ends that loop
};
