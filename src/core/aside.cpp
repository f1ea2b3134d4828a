#include "aside.h"

#include <QObject>
#include <QThreadPool>

#include <coroutine>

namespace Aside {

QThreadPool* newSerialPool()
{
    auto* made = new QThreadPool;
    made->setMaxThreadCount(1);
    made->setExpiryTimeout(30'000);
    return made;
}

namespace {
// Starts the job only once the awaiting coroutine has suspended, and resumes it by an event
// on its own thread. Awaiting a future instead resumes at once, inside the call that started
// the job, whenever the job has already ended by the time it is awaited (a preempted caller):
// the caller then hears of the result before it has gone on, against what it was promised.
class RunOn
{
public:
    RunOn(QThreadPool& pool, std::function<void()> job) : m_pool(pool), m_job(std::move(job)) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting)
    {
        // Made on the awaiting thread, so the resumption queued to it runs there.
        auto* home = new QObject;
        m_pool.start([home, waiting, job = std::move(m_job)] {
            job();
            QMetaObject::invokeMethod(
                home,
                [home, waiting] {
                    delete home;
                    waiting.resume();
                },
                Qt::QueuedConnection);
        });
    }
    void await_resume() const noexcept {}

private:
    QThreadPool& m_pool;
    std::function<void()> m_job;
};
} // namespace

QCoro::Task<> startOn(QThreadPool& pool, std::function<void()> job)
{
    // A named awaiter: g++ 12 destroys a temporary inside a co_await twice.
    RunOn run(pool, std::move(job));
    co_await run;
}

namespace detail {

namespace {
// Replies are read in the order they came, on a thread of their own.
QThreadPool& asidePool()
{
    static QThreadPool* const pool = newSerialPool();
    return *pool;
}
} // namespace

QCoro::Task<> start(std::function<void()> job)
{
    return startOn(asidePool(), std::move(job));
}

} // namespace detail
} // namespace Aside
