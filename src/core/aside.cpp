#include "aside.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

namespace Aside::detail {

namespace {
// One thread of its own: replies are read in the order they came, and painting's use of
// the global pool never waits behind a long one.
QThreadPool& asidePool()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        made->setExpiryTimeout(30'000);
        return made;
    }();
    return *pool;
}
} // namespace

QCoro::Task<> start(std::function<void()> job)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    // The job owns everything it touches; the future's watcher lives on this thread and
    // resumes the task here once the job has finished.
    asidePool().start([promise, job = std::move(job)] {
        job();
        promise->finish();
    });
    co_await done;
}

} // namespace Aside::detail
