#include "quiblistfeed.h"

#include <QCoroFuture>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace QuibListFeed::detail {

namespace {
// One thread for every list: replies are read in turn, and painting's use of the global
// pool never waits behind a long reply.
QThreadPool& pool()
{
    static QThreadPool* p = [] {
        auto* made = new QThreadPool;
        made->setMaxThreadCount(1);
        made->setExpiryTimeout(30'000);
        return made;
    }();
    return *p;
}
} // namespace

void post(std::function<void()> job)
{
    pool().start(std::move(job));
}

QCoro::Task<> aside(std::function<void()> job)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    // The coroutine frame holding the job's captures stays alive until `done` resumes it.
    pool().start([promise, job = std::move(job)] {
        job();
        promise->finish();
    });
    co_await done;
}

} // namespace QuibListFeed::detail
