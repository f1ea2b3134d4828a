#include "aside.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

namespace Aside {

QThreadPool* newSerialPool()
{
    auto* made = new QThreadPool;
    made->setMaxThreadCount(1);
    made->setExpiryTimeout(30'000);
    return made;
}

QCoro::Task<> startOn(QThreadPool& pool, std::function<void()> job)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    // The job owns everything it touches; the future's watcher lives on this thread and
    // resumes the task here once the job has finished.
    pool.start([promise, job = std::move(job)] {
        job();
        promise->finish();
    });
    co_await done;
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
